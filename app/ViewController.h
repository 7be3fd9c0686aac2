// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main controller: every piece of the app's state and every operation. Each feature folder defines
// its own group of operations (setup/Ringtones.cpp defines sound, Preview, ONE … EIGHT, and so on).
#include <memory>
#include <string>
#include <vector>

#include "call/DueCalls.h"
#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/AlertView.h"
#include "platform/media/AudioPlayer.h"
#include "platform/toolkit/BannerView.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Interface.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/toolkit/TextField.h"
#include "platform/core/Timer.h"
#include "platform/toolkit/ViewControllerBase.h"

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
  kit::Timer reminder;                   // the reminder, due ten minutes after the last call ended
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
  // The screen took another size: the main screen and every panel, shown or not, follow it.
  void viewWillTransitionToSize(kit::Size size) override;
  // The status bar shows (or goes): what is pinned to the top of the main screen and the panels moves
  // below it; pictures from the top edge stay edge to edge.
  void topInsetDidChange(float inset) override;
  void Ring();
  void Menu();
  void incoming();
  void outgoing();
  void MPL();
  void Back();
  void keyboard(Control* sender);

  // The start-up steps, in the order viewDidLoad runs them.
  void setUpDelayValue();     // the delay value starts at "10"
  void showLaunchPrompts();   // launch counter, welcome flag and the prompts
  void setUpBanner();         // the banner at the bottom of the main screen
  void setUpDelayList();      // delay label, delay list and the picker's first row
  void setUpRingtoneLabel();  // "Marimba"
  void setUpSlideBar();       // the slide bar's look and range

  // --- launch prompts and the one alert dispatch ---
  void alertView_clickedButtonAtIndex(kit::AlertView& alertView, long buttonIndex) override;
  void rate();  // "Rate now": the app's page opened to rate it

  // --- ringtones ---
  void sound();
  void prepareSound();  // the chosen ringtone is made ready to ring at once (from Start)
  void prepareCallPictures();  // the call screens' pictures are decoded ahead (from Start)
  void Preview(Control* sender);
  // A preview still sounding is stopped and its flag set off (the list closed, a call started).
  void stopPreview();
  // The ringtone list shows the chosen tone with a check mark, and its preview control what a press does.
  void showRingtoneChoice();
  void choose(const char* ringtone);  // a selection action: the label names it, the preview flag goes off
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
  // What the incoming-call screen shows under the caller given as `caller` (the name field's text): the
  // picked contact's kind of number, where a typed number comes from, "mobile" under a typed name, nothing
  // under no name.
  std::string callerLabel(const std::string& caller);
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
  // The in-call keypad: opened over the toggles, each key shown in its display and sounding its tone.
  void callKeypad();
  void hideCallKeypad();
  void callKey(Control* sender);
  // Video, add call and contacts: a brief word in the call screen that the other side cannot take them.
  void notInThisCall();
  void hideCallNote();
  void ExitCount();
  void ExitCount2();
  void Exit();
  // The waiting panel's Cancel of one due call (the row of the button that sent it).
  void cancelCall(Control* sender);
  // The calls kept in the store by an earlier run: due again when their time has not passed, else
  // named in one line on the main screen (the last start-up step).
  void restoreDueCalls();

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
  void layOutPanels(kit::Size size);  // the panels not on the main screen, for a screen of `size`
  float m_topInset = 0;               // the top inset the views are laid out below
  // Moves what hangs from the top of the main screen and of each panel below the inset, as far as the
  // room of each allows (kit::topInsetShift).
  void followTopInset();
  std::vector<float> m_topShifts;     // how far each moved: the main screen's, then each panel's
  // After a decline or an end: back to the call still in progress, else the waiting panel, its title
  // saying whether another call is on its way.
  void leaveCall(const char* noCallTitle);
  [[nodiscard]] bool callInProgress() const { return clock.isValid(); }
  [[nodiscard]] bool callRinging() const { return vibr.isValid(); }
  kit::InterfaceBindings bindings();
  std::shared_ptr<ViewController> self();

  // A call started whose delay has not run out yet, with the timer that rings it.
  struct PendingCall {
    call::DueCall call;
    kit::Timer timer;
  };
  void armDueCall(call::DueCall due, double seconds, bool restored);
  void ringDueCall(long id, bool restored);
  void storeDueCalls();
  void showDueCalls();  // the waiting panel's rows: when each due call rings, and its Cancel
  void applyCallStyle(long segment);
  void armReminder();
  void bringCallToFront();  // a call coming in closes what the setup has over the screen  // after a decline or an end: one reminder, ten minutes after the last call

  void setCallKeypadShown(bool shown);

  bool m_reminderWaits = false;
  kit::AudioPlayer m_keyTone;  // the in-call keypad's own sound, beside the ringtone's player
  kit::Timer m_noteTimer;      // hides the in-call note  // the reminder fell due while a call was under way

  kit::Interface m_interface;
  // The panels in the order the user reached them, the one in front last: what Back goes back through.
  std::vector<kit::View> m_history;
  std::vector<PendingCall> m_due;  // in the order started
  long m_nextCallId = 1;
  // The contact picked last, as the name field shows it, and what its number is ("home", the card's own).
  std::string m_pickedName, m_pickedLabel;
  bool m_toldNumbersMissing = false;  // said once that typed numbers cannot be placed
  kit::Data m_photo;  // the picked background's JPEG, which a call started now rings with
};
