#pragma once
// The main controller: every piece of the app's state and every operation. Each feature folder defines
// its own group of operations (setup/Ringtones.cpp defines sound, Preview, ONE … EIGHT, and so on).
#include <memory>
#include <string>
#include <vector>

#include "platform/ActivityIndicator.h"
#include "platform/AlertView.h"
#include "platform/AudioPlayer.h"
#include "platform/BannerView.h"
#include "platform/Button.h"
#include "platform/ImagePicker.h"
#include "platform/ImageView.h"
#include "platform/Interface.h"
#include "platform/Label.h"
#include "platform/PeoplePicker.h"
#include "platform/PickerView.h"
#include "platform/SegmentedControl.h"
#include "platform/Slider.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/ViewControllerBase.h"

class ViewController final : public kit::ViewControllerBase,
                             public kit::AlertViewDelegate,
                             public kit::PickerViewDataSource,
                             public kit::PickerViewDelegate,
                             public kit::PeoplePickerNavigationControllerDelegate,
                             public kit::ImagePickerControllerDelegate {
 public:
  using Control = kit::Control;

  // Loads the controller and its views from the interface file; throws kit::BadResultAccess, carrying
  // the Error, for a bad one.
  static std::shared_ptr<ViewController> initWithNibName(const std::string& nibName);
  ~ViewController() override;

  // The widgets and panels that the interface file fills (outlets), by their field names.
  struct Outlets {
    kit::SegmentedControl CHOOSE;
    kit::View next1;
    kit::Label LABELSL;
    kit::Button ANSWER;
    kit::Button DECLINE;
    kit::ImageView BG;
    kit::ImageView BG2;
    kit::ImageView SLIDE;
    kit::Slider SLIDER;
    kit::View Out;
    kit::View In;
    kit::View Ring;
    kit::View Menu;
    kit::View IN;
    kit::View answer;
    kit::View CUSTOM;
    kit::Slider Slider;
    kit::Label TIME;
    kit::Label Minute;
    kit::Label picker;
    kit::Label picker2;
    kit::Label Name;
    kit::Label Name2;
    kit::Label TIMER;
    kit::Label AlertUser;
    kit::Label Exit;
    kit::ImageView Review2;
    kit::ImageView Review1;
    kit::ActivityIndicatorView alertUser;
    kit::PickerView pickerView;
    kit::Label pickerSolution;
    kit::TextField Text;
    kit::Button speakers;
    kit::Button mute;
  };

  // --- state (all empty at first) ---
  std::string pr;  // preview flag, "1" while a preview plays
  kit::BannerView bannerView_;
  kit::AudioPlayer audioPlayer;
  Outlets ui;
  std::vector<std::string> arrayColors;  // the delay list
  kit::Timer vibr;                       // the repeating vibration pulse while a call rings
  kit::Timer clock;                      // the call clock's repeating timer while a call lasts
  std::string checkS;                    // speaker toggle flag
  std::string check;                     // mute toggle flag

  [[nodiscard]] const kit::Interface& interface() const { return m_interface; }

  // --- start-up and panels ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  void Ring();
  void Menu();
  void incoming();
  void outgoing();
  void MPL();
  void Back();
  void keyboard();

  // The start-up steps, in the order viewDidLoad runs them.
  void setUpDelayValue();     // the delay value starts at "10"
  void showLaunchPrompts();   // launch counter, welcome flag and the prompts
  void setUpBanner();         // the banner at the bottom of the main screen
  void setUpDelayList();      // delay label, delay list and the picker's first row
  void setUpRingtoneLabel();  // "Marimba"
  void setUpSlideBar();       // the slide bar's look and range

  // --- launch prompts and the one alert dispatch ---
  void alertView_clickedButtonAtIndex(kit::AlertView& alertView, long buttonIndex) override;

  // --- ringtones ---
  void sound();
  void prepareSound();  // the chosen ringtone is made ready to ring at once (from Start)
  void prepareCallPictures();  // the call screens' pictures are decoded ahead (from Start)
  void Preview(Control* sender);
  void ONE(Control* sender);
  void TWO(Control* sender);
  void THREE(Control* sender);
  void FOUR(Control* sender);
  void FIVE(Control* sender);
  void SIX(Control* sender);
  void SEVEN(Control* sender);
  void EIGHT(Control* sender);

  // --- delays ---
  long numberOfComponentsInPickerView(kit::PickerView& pickerView) override;
  long pickerView_numberOfRowsInComponent(kit::PickerView& pickerView, long component) override;
  std::string pickerView_titleForRow_forComponent(kit::PickerView& pickerView, long row, long component) override;
  void pickerView_didSelectRow_inComponent(kit::PickerView& pickerView, long row, long component) override;
  void converter();

  // --- caller ---
  void Next1(Control* sender);
  void AddContact(Control* sender);
  bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(kit::PeoplePickerNavigationController& peoplePicker,
                                                                          const kit::Person& person) override;
  void displayPerson(const kit::Person& person);
  void cancel();
  void proximityStateDidChange();

  // --- background photo ---
  void CHBG(Control* sender);
  void imagePickerController_didFinishPickingImage_editingInfo(kit::ImagePickerController& picker, const kit::Image& image,
                                                               const kit::EditingInfo& editingInfo) override;

  // --- the staged call ---
  void Start();
  void Now();
  void USER();
  void Slide();
  void vibration();
  void vibration2();
  void slider(Control* sender);
  void answer();
  void Decline();
  void Time();
  void Mute(Control* sender);
  void Speakers(Control* sender);
  void End();
  void NoAcces();
  void ExitCount();
  void ExitCount2();
  void Exit();

  // A staged call is on its way (started, its delay still running), ringing or answered and not ended.
  // While it is, the machine must stay awake and the screen lit.
  [[nodiscard]] bool callUnderWay() const;
  // The tag of the reminder alert, which a host may also bring to a person not looking at the window.
  static constexpr long kReminderTag = 4;

 private:
  ViewController() = default;
  // A timer that calls `op` on this controller and keeps it alive until it has fired for the last time.
  kit::Timer schedule(double seconds, void (ViewController::*op)(), const char* name, kit::Repeats repeats);
  void show(const kit::View& panel);  // brings a panel to the front of the main screen
  // After a decline or an end: back to the call still in progress, else the waiting panel, its title
  // saying whether another call is on its way.
  void leaveCall(const char* noCallTitle);
  [[nodiscard]] bool callInProgress() const { return clock.isValid(); }
  [[nodiscard]] bool callRinging() const { return vibr.isValid(); }
  kit::InterfaceBindings bindings();
  std::shared_ptr<ViewController> self();

  kit::Interface m_interface;
  int m_callsDue = 0;  // calls started whose delay has not run out yet
};
