// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ViewController.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Bundle.h"
#include "platform/toolkit/NotificationCenter.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/TopInset.h"

namespace {

// A setter for one outlet field: it takes a view of the field's kind and refuses any other.
template <class T>
std::function<bool(const kit::View&)> outlet(T& field) {
  return [&field](const kit::View& v) {
    if constexpr (std::is_same_v<T, kit::View>) {
      field = v;
      return true;
    } else {
      field = v.as<T>();
      return static_cast<bool>(field);
    }
  };
}

}  // namespace

std::shared_ptr<ViewController> ViewController::initWithNibName(const std::string& nibName) {
  std::shared_ptr<ViewController> c(new ViewController());  // private constructor: make_shared cannot reach it
  auto file = kit::Bundle::mainBundle().resourceDirectory() / (nibName + ".xml");
  // The launch cannot go on without its interface: value() throws kit::BadResultAccess with the file,
  // line and column, which the host that launches the app reports.
  c->m_interface = kit::loadInterface(file, c->bindings()).value();
  // The root view: the main screen, carrying the file's own screen widgets; panels are stacked on it later.
  // The file lays them out on its own screen; they take the one the app is shown on.
  kit::View root = kit::View::make(kit::kScreenBounds);
  root.node()->isRoot = true;
  root.setBackgroundColor(c->m_interface.screen.backgroundColor());
  for (const auto& v : c->m_interface.screenViews) root.addSubview(v);
  c->setView(root);
  c->layOutPanels(kit::screenBounds().size);
  root.setFrame(kit::screenBounds());
  if (kit::Platform::exists()) c->topInsetDidChange(kit::Platform::current().topInset());
  return c;
}

void ViewController::topInsetDidChange(float inset) {
  if (inset == m_topInset) return;
  m_topInset = inset;
  followTopInset();
}

void ViewController::followTopInset() {
  m_topShifts.resize(m_interface.panels.size() + 1, 0);
  const float width = view().frame().size.width;
  auto follow = [this, width](const std::vector<kit::View>& views, float& shifted) {
    auto move = [&views](float by) {
      if (by == 0) return;
      for (kit::View v : views) {
        if (!kit::followsTopInset(v)) continue;
        kit::Rect f = v.frame();
        f.origin.y += by;
        v.setFrame(f);
      }
    };
    move(-shifted);  // as laid out without the bar, to measure the room below
    shifted = kit::topInsetShift(views, width, m_topInset);
    move(shifted);
  };
  follow(m_interface.screenViews, m_topShifts[0]);
  for (std::size_t i = 0; i < m_interface.panels.size(); ++i) follow(m_interface.panels[i].subviews(), m_topShifts[i + 1]);
}

void ViewController::viewWillTransitionToSize(kit::Size size) {
  layOutPanels(size);
  kit::ViewControllerBase::viewWillTransitionToSize(size);
  followTopInset();  // the room below the top may have changed
}

// Panels on the main screen follow it as it changes size; the others are given its size here, so that
// each is laid out for the screen when it comes to the front.
void ViewController::layOutPanels(kit::Size size) {
  for (kit::View panel : m_interface.panels)
    if (!(panel.superview() == view())) panel.setFrame(kit::Rect{{0, 0}, size});
}

ViewController::~ViewController() {
  if (kit::Platform::exists()) kit::Platform::current().notifications().removeObserver(this);
}

std::shared_ptr<ViewController> ViewController::self() {
  return std::static_pointer_cast<ViewController>(shared_from_this());
}

kit::Timer ViewController::schedule(double seconds, void (ViewController::*op)(), const char* name, kit::Repeats repeats) {
  auto target = self();
  return kit::Timer::scheduledTimerWithTimeInterval(seconds, [target, op] { ((*target).*op)(); }, name, repeats);
}

void ViewController::show(const kit::View& panel) {
  // Showing the panel just below the front one goes back to it (a Done, a setup's Back, the waiting
  // panel after a call); any other is reached anew and goes to the front of the way back.
  if (m_history.size() >= 2 && m_history[m_history.size() - 2] == panel) {
    m_history.pop_back();
  } else if (m_history.empty() || !(m_history.back() == panel)) {
    std::erase(m_history, panel);
    m_history.push_back(panel);
  }
  view().addSubview(panel);
}

kit::InterfaceBindings ViewController::bindings() {
  kit::InterfaceBindings b;
  b.outlets = {
      {"CHOOSE", outlet(ui.CHOOSE)},     {"next1", outlet(ui.next1)},       {"LABELSL", outlet(ui.LABELSL)},
      {"ANSWER", outlet(ui.ANSWER)},     {"DECLINE", outlet(ui.DECLINE)},   {"BG", outlet(ui.BG)},
      {"BG2", outlet(ui.BG2)},           {"SLIDE", outlet(ui.SLIDE)},       {"SLIDER", outlet(ui.SLIDER)},
      {"Out", outlet(ui.Out)},           {"In", outlet(ui.In)},             {"Ring", outlet(ui.Ring)},
      {"Menu", outlet(ui.Menu)},         {"IN", outlet(ui.IN)},             {"answer", outlet(ui.answer)},
      {"CUSTOM", outlet(ui.CUSTOM)},     {"Slider", outlet(ui.Slider)},     {"TIME", outlet(ui.TIME)},
      {"Minute", outlet(ui.Minute)},     {"picker", outlet(ui.picker)},     {"picker2", outlet(ui.picker2)},
      {"Name", outlet(ui.Name)},         {"Name2", outlet(ui.Name2)},       {"TIMER", outlet(ui.TIMER)},
      {"AlertUser", outlet(ui.AlertUser)}, {"Exit", outlet(ui.Exit)},       {"Review2", outlet(ui.Review2)},
      {"Review1", outlet(ui.Review1)},   {"alertUser", outlet(ui.alertUser)}, {"pickerView", outlet(ui.pickerView)},
      {"pickerSolution", outlet(ui.pickerSolution)}, {"Text", outlet(ui.Text)}, {"speakers", outlet(ui.speakers)},
      {"mute", outlet(ui.mute)},
  };
  // Actions need not keep the controller alive: the controls that send them belong to it.
  auto op = [this](void (ViewController::*fn)()) -> kit::Action { return [this, fn](kit::Control*) { (this->*fn)(); }; };
  auto opSender = [this](void (ViewController::*fn)(kit::Control*)) -> kit::Action {
    return [this, fn](kit::Control* sender) { (this->*fn)(sender); };
  };
  b.actions = {
      {"Ring", op(&ViewController::Ring)},         {"Menu", op(&ViewController::Menu)},
      {"incoming", op(&ViewController::incoming)}, {"outgoing", op(&ViewController::outgoing)},
      {"MPL", op(&ViewController::MPL)},           {"Back", op(&ViewController::Back)},
      {"keyboard", opSender(&ViewController::keyboard)}, {"Preview:", opSender(&ViewController::Preview)},
      {"ONE:", opSender(&ViewController::ONE)},     {"TWO:", opSender(&ViewController::TWO)},
      {"THREE:", opSender(&ViewController::THREE)}, {"FOUR:", opSender(&ViewController::FOUR)},
      {"FIVE:", opSender(&ViewController::FIVE)},   {"SIX:", opSender(&ViewController::SIX)},
      {"SEVEN:", opSender(&ViewController::SEVEN)}, {"EIGHT:", opSender(&ViewController::EIGHT)},
      {"Next1:", opSender(&ViewController::Next1)}, {"AddContact:", opSender(&ViewController::AddContact)},
      {"cancel", op(&ViewController::cancel)},     {"CHBG:", opSender(&ViewController::CHBG)},
      {"Start", op(&ViewController::Start)},       {"Slide", op(&ViewController::Slide)},
      {"slider:", opSender(&ViewController::slider)}, {"answer", op(&ViewController::answer)},
      {"Decline", op(&ViewController::Decline)},   {"Mute:", opSender(&ViewController::Mute)},
      {"Speakers:", opSender(&ViewController::Speakers)}, {"End", op(&ViewController::End)},
      {"NoAcces", op(&ViewController::NoAcces)},   {"ExitCount2", op(&ViewController::ExitCount2)},
      {"Exit", op(&ViewController::Exit)},         {"cancelCall:", opSender(&ViewController::cancelCall)},
      {"callKeypad", op(&ViewController::callKeypad)}, {"hideCallKeypad", op(&ViewController::hideCallKeypad)},
      {"callKey:", opSender(&ViewController::callKey)}, {"notInThisCall", op(&ViewController::notInThisCall)},
  };
  b.dataSource = this;
  b.delegate = this;
  return b;
}

void ViewController::viewDidLoad() {
  setUpDelayValue();
  showLaunchPrompts();
  setUpBanner();
  kit::ViewControllerBase::viewDidLoad();
  setUpDelayList();
  setUpRingtoneLabel();
  setUpSlideBar();
  restoreDueCalls();
}

void ViewController::viewWillAppear(bool animated) { kit::ViewControllerBase::viewWillAppear(animated); }
void ViewController::viewDidAppear(bool animated) { kit::ViewControllerBase::viewDidAppear(animated); }
void ViewController::viewWillDisappear(bool animated) { kit::ViewControllerBase::viewWillDisappear(animated); }
void ViewController::viewDidDisappear(bool animated) { kit::ViewControllerBase::viewDidDisappear(animated); }
void ViewController::viewDidUnload() { kit::ViewControllerBase::viewDidUnload(); }
void ViewController::didReceiveMemoryWarning() { kit::ViewControllerBase::didReceiveMemoryWarning(); }

void ViewController::Ring() { show(ui.Ring); }
void ViewController::Menu() { show(ui.Menu); }
void ViewController::incoming() { show(ui.Menu); }
void ViewController::outgoing() { show(ui.Out); }
void ViewController::MPL() { show(ui.CUSTOM); }
void ViewController::Back() {
  // The screen before: the panel reached before this one, else the main screen, with no panel over it.
  if (m_history.size() > 1) {
    m_history.pop_back();
    view().addSubview(m_history.back());
    return;
  }
  m_history.clear();
  for (kit::View v : view().subviews())
    if (v.node()->isPanel) v.removeFromSuperview();
}

void ViewController::keyboard(Control* sender) {
  // The outgoing panel's display shows the keys pressed, as a dialler does.
  auto key = sender ? sender->as<kit::Button>() : kit::Button();
  auto display = m_interface.find("dialDisplay").as<kit::Label>();
  if (!key || !display) return;
  display.setText(display.text() + key.title());
}
