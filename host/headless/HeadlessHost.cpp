// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>

#include "host/headless/Dump.h"
#include "platform/core/Translation.h"
#include "host/headless/VirtualTime.h"
#include "platform/toolkit/Device.h"
#include "platform/media/Image.h"
#include "platform/toolkit/Interface.h"
#include "platform/toolkit/PickerSheet.h"
#include "platform/toolkit/Screen.h"
#include "platform/store/UserDefaults.h"
#include "render/Renderer.h"
#include "render/AlertLayout.h"
#include "platform/core/Message.h"

namespace headless {

HeadlessHost::HeadlessHost(kit::PlatformConfig paths, std::ostream& trace, std::ostream& errors)
    : m_storeGiven(!paths.defaults.empty()), m_errors(errors), m_trace(trace, m_clock) {
  m_paths = kit::withDefaults(std::move(paths));
}

HeadlessHost::~HeadlessHost() {
  if (m_platform) m_platform->silence();
  m_touch.reset();
  m_app.reset();
  m_platform.reset();
}

const std::shared_ptr<ViewController>& HeadlessHost::controller() const {
  static const std::shared_ptr<ViewController> none;
  return m_app ? m_app->viewController() : none;
}

void HeadlessHost::launch(const Command&) {
  if (m_app) throw CommandError("the app is already running");
  kit::Image::clearCache();
  m_launched = true;
  m_platform = std::make_unique<kit::Platform>(m_paths, m_clock, m_trace, m_audio, m_urls);
  m_platform->setTopInset(m_statusBar.shown ? kit::StatusBar::kHeight : 0);
  m_trace.emit("launch");
  // Open the store first, so that a notice about it comes before anything the app does.
  if (const auto& notice = m_platform->defaults().notice(); !notice.empty()) m_trace.emit("notice", {{"text", notice}});
  auto app = std::make_unique<AppDelegate>();
  try {
    app->application_didFinishLaunchingWithOptions();
  } catch (const kit::BadResultAccess& e) {  // a bad interface file
    m_platform->silence();
    app.reset();
    m_platform.reset();
    throw StartupError(e.what());
  }
  m_app = std::move(app);
  m_touch = std::make_unique<kit::TouchRouter>(*m_platform, m_app->window(), [](const kit::AlertView& alert, kit::Point p) {
    return render::sheet::alertButtonAt(render::sheet::alertLayout(alert), p);
  });
}

void HeadlessHost::quit(const Command&) {
  if (!m_app) throw CommandError("the app is not running");
  m_trace.emit("quit");
  // The process ends: nothing more reaches the trace, and only the store survives.
  m_platform->silence();
  m_app->applicationWillTerminate();
  m_touch.reset();
  m_app.reset();
  m_platform.reset();
}

void HeadlessHost::requireRunning(const Command& c) const {
  if (!m_app) throw CommandError("'" + c.name + "' needs a running app: 'launch' first");
}

kit::View HeadlessHost::reachable(const std::string& id, const Command& c) const {
  requireRunning(c);
  const auto& vc = *m_app->viewController();
  kit::View v = vc.interface().find(id);
  if (!v && id == "bannerView_") v = vc.bannerView_;
  if (!v) throw CommandError("no element named '" + id + "'");
  if (!m_platform->alerts().empty()) throw CommandError("'" + id + "' is behind the alert \"" + m_platform->alerts().front().title() + "\"");
  if (m_platform->presentedController())
    throw CommandError("'" + id + "' is behind the " + m_platform->presentedController()->modalKind() + " picker");
  if (!v.isVisible()) throw CommandError("'" + id + "' is hidden");
  if (!v.isDescendantOf(vc.view())) throw CommandError("'" + id + "' is not on the screen: its panel is not shown");
  kit::Rect f = v.frameInRoot();
  kit::Point centre = f.center();
  if (!kit::screenBounds().contains(centre)) throw CommandError("'" + id + "' is off the screen");
  kit::View hit = m_app->window().hitTest(centre);
  if (!hit || !hit.isDescendantOf(v)) {
    std::string by = hit && !hit.name().empty() ? " by '" + hit.name() + "'" : "";
    throw CommandError("'" + id + "' is covered" + by);
  }
  return hit;
}

namespace {

using Handler = void (HeadlessHost::*)(const Command&);

}  // namespace

void HeadlessHost::execute(const Command& c) {
  static const std::map<std::string, Handler, std::less<>> kHandlers{
      {"launch", &HeadlessHost::launch},       {"quit", &HeadlessHost::quit},         {"wait", &HeadlessHost::wait},
      {"dump", &HeadlessHost::dumpCommand},    {"tap", &HeadlessHost::tap},           {"send", &HeadlessHost::send},
      {"type", &HeadlessHost::type},           {"select", &HeadlessHost::select},     {"slide", &HeadlessHost::slide},
      {"alert", &HeadlessHost::answerAlert},   {"contact", &HeadlessHost::contact},   {"photo", &HeadlessHost::photo},
      {"cancel", &HeadlessHost::cancelPicker}, {"proximity", &HeadlessHost::proximity}, {"snapshot", &HeadlessHost::snapshot},
      {"read", &HeadlessHost::read},           {"opener", &HeadlessHost::opener},     {"store", &HeadlessHost::store},
      {"language", &HeadlessHost::language},
      {"statusbar", &HeadlessHost::statusBar}, {"battery", &HeadlessHost::battery},   {"time", &HeadlessHost::time},
      {"where", &HeadlessHost::where},
  };
  auto handler = kHandlers.find(c.name);
  if (handler == kHandlers.end()) throw CommandError("unknown command '" + c.name + "'");
  // Everything but launching, letting time pass and setting up the machine needs the app running.
  const bool machine = c.name == "opener" || c.name == "store" || c.name == "language" || c.name == "statusbar" ||
                       c.name == "battery" || c.name == "time";
  if (c.name != "launch" && c.name != "wait" && !machine && !(c.name == "read" && c.args[0] == "statusBar")) requireRunning(c);
  (this->*handler->second)(c);
}

void HeadlessHost::store(const Command&) {
  if (m_launched) throw CommandError("'store scratch' comes before the first launch");
  // A store named on the command line was named on purpose: the script's wish gives way to it.
  if (m_storeGiven || m_scratch) return;
  auto scratch = ScratchStore::make();
  if (!scratch) throw CommandError(scratch.error().message);
  m_paths.defaults = scratch->storePath();
  m_scratch.emplace(std::move(*scratch));
}

void HeadlessHost::language(const Command& c) {
  // What is drawn from now on (snapshots) is in this language; the trace keeps the texts as the app has them.
  kit::useLanguage(c.args[0] == "en" ? std::string() : c.args[0]);
}

void HeadlessHost::wait(const Command& c) {
  // The virtual clock stops at the far end of time (secondsToNanos's "for ever", half the range), so
  // that neither this sum nor a timer's deadline after it can overflow.
  constexpr kit::Nanos kEndOfTime{std::numeric_limits<kit::Nanos::rep>::max() / 2};
  kit::Nanos until = std::min(m_clock.now() + kit::secondsToNanos(parseNumber(c.args[0], c.line, false)), kEndOfTime);
  if (m_platform) stepTime(m_platform->runLoop(), m_clock, until);
  else m_clock.set(until);
}

void HeadlessHost::dumpCommand(const Command&) { m_trace.emit("dump", dumpState(*controller(), *m_platform)); }

void HeadlessHost::tap(const Command& c) {
  reachable(c.args[0], c);
  // A finger lands on the element's centre and lifts there, through the same router as in the window;
  // whatever it sets moving (a wheel) comes to rest at once, as no frames are shown.
  const kit::Point centre = controller()->interface().find(c.args[0]).frameInRoot().center();
  const double now = kit::nanosToSeconds(m_clock.now());
  m_touch->press(centre, now);
  m_touch->release(centre, now);
  m_touch->finishMotion();
}

void HeadlessHost::send(const Command& c) {
  kit::Control control = controller()->interface().firstSender(c.args[0]);
  if (!control) throw CommandError("no control sends '" + c.args[0] + "'");
  control.sendActionsForControlEvents(control.primaryEvent());
}

void HeadlessHost::type(const Command& c) {
  reachable(c.args[0], c);
  auto field = controller()->interface().find(c.args[0]).as<kit::TextField>();
  if (!field) throw CommandError("'" + c.args[0] + "' is not a text field");
  field.beginEditing();
  field.setText(c.args[1]);
  field.endEditing();
}

void HeadlessHost::select(const Command& c) {
  const auto& a = c.args;
  reachable(a[0], c);
  kit::View v = controller()->interface().find(a[0]);
  long n = parseIndex(a[1], c.line);
  if (auto p = v.as<kit::PickerView>()) {
    long rows = p.numberOfRowsInComponent(0);
    if (n < 0 || n >= rows) throw CommandError("'" + a[0] + "' has no row " + a[1] + " (rows 0 to " + std::to_string(rows - 1) + ")");
    p.userSettled(n, 0);
  } else if (auto s = v.as<kit::SegmentedControl>()) {
    if (n < -1 || n >= s.numberOfSegments()) throw CommandError("'" + a[0] + "' has no segment " + a[1]);
    s.userSelected(n);
  } else {
    throw CommandError("'" + a[0] + "' is neither a picker nor a segmented control");
  }
}

void HeadlessHost::slide(const Command& c) {
  reachable(c.args[0], c);
  auto s = controller()->interface().find(c.args[0]).as<kit::Slider>();
  if (!s) throw CommandError("'" + c.args[0] + "' is not a slider");
  s.userReleased(static_cast<float>(parseNumber(c.args[1], c.line, true)));
}

void HeadlessHost::answerAlert(const Command& c) {
  auto& alerts = m_platform->alerts();
  if (alerts.empty()) throw CommandError("no alert is shown");
  auto buttons = alerts.front().buttons();
  // By title first; a number that is no title is an index.
  long index = -1;
  if (auto it = std::find(buttons.begin(), buttons.end(), c.args[0]); it != buttons.end()) {
    index = it - buttons.begin();
  } else {
    try {
      index = parseIndex(c.args[0], c.line);
    } catch (const ScriptError&) {
      index = -1;
    }
  }
  if (index < 0 || index >= static_cast<long>(buttons.size()))
    throw CommandError("the alert \"" + alerts.front().title() + "\" has no button '" + c.args[0] + "'");
  alerts.answer(index);
}

template <class Picker>
std::shared_ptr<Picker> HeadlessHost::openPicker(const char* what) const {
  auto picker = std::dynamic_pointer_cast<Picker>(m_platform->presentedController());
  if (!picker) throw CommandError(std::string("the ") + what + " picker is not open");
  if (!m_platform->alerts().empty()) throw CommandError(std::string("the ") + what + " picker is behind an alert");
  return picker;
}

void HeadlessHost::contact(const Command& c) {
  const auto& a = c.args;
  auto picker = openPicker<kit::PeoplePickerNavigationController>("people");
  const auto& people = picker->people();
  std::size_t index = people.size();
  if (a.size() == 1) {
    long n = parseIndex(a[0], c.line);
    if (n >= 0) index = static_cast<std::size_t>(n);
  } else {
    for (std::size_t i = 0; i < people.size(); ++i)
      if (people.firstName(i) == a[0] && people.lastName(i) == a[1]) {
        index = i;
        break;
      }
  }
  if (index >= people.size()) throw CommandError("the address book has no such contact (" + std::to_string(people.size()) + " offered)");
  picker->selectPerson(index);
}

void HeadlessHost::photo(const Command& c) {
  auto picker = openPicker<kit::ImagePickerController>("photo");
  // A name of the album's folder, offered or not (a file that is not a photo is not offered), or a path.
  // A name too long, a loop of links or a folder we may not enter is no photo either: never an exception.
  std::filesystem::path file = c.args[0];
  std::filesystem::path inAlbum = m_platform->config().photos / file;
  std::error_code ec;
  if (file.is_relative() && std::filesystem::exists(inAlbum, ec)) file = inAlbum;
  else if (!std::filesystem::exists(file, ec)) throw CommandError("the album has no photo '" + c.args[0] + "'" + (ec ? " (" + ec.message() + ")" : ""));
  (void)picker->pick(file);  // a photo that cannot be read is logged, so the trace has its notice
}

void HeadlessHost::cancelPicker(const Command&) {
  auto sheet = std::dynamic_pointer_cast<kit::PickerSheet>(m_platform->presentedController());
  if (!sheet) throw CommandError("no picker is open");
  sheet->cancel();
}

void HeadlessHost::proximity(const Command& c) { m_platform->device().sensorChanged(c.args[0] == "near"); }

kit::StatusBar HeadlessHost::statusBarNow() const {
  kit::StatusBar bar = m_statusBar;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock.now()).count();
  bar.time = kit::statusBarTime(m_wallAtZero + static_cast<std::time_t>(elapsed), m_hourCycle);
  return bar;
}

void HeadlessHost::statusBar(const Command& c) {
  m_statusBar.shown = c.args[0] == "shown";
  if (m_platform) m_platform->setTopInset(m_statusBar.shown ? kit::StatusBar::kHeight : 0);
}

void HeadlessHost::battery(const Command& c) {
  if (c.args[0] == "none") m_statusBar.battery.reset();
  else m_statusBar.battery = kit::Battery{float(parseNumber(c.args[0], c.line, false)), c.args.size() == 2};
}

void HeadlessHost::time(const Command& c) {
  const auto [hour, minute] = parseClockTime(c.args[0], c.line);
  const auto elapsed = static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(m_clock.now()).count());
  const std::time_t now = m_wallAtZero + elapsed;
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  m_wallAtZero = std::mktime(&local) - elapsed;
}

render::Scene HeadlessHost::scene() const {
  render::Scene scene = render::sceneOf(m_app->window(), *m_platform, kit::nanosToSeconds(m_clock.now()));
  scene.statusBar = statusBarNow();
  return scene;
}

void HeadlessHost::snapshot(const Command& c) {
  // At 2x unless asked for another scale (a phone's 2.5 or 3, as its compositor shows the window).
  const double scale = c.args.size() == 2 ? parseNumber(c.args[1], c.line, false) : 2;  // checked as the script was read
  if (const auto written = render::writePNG(scene(), float(scale), c.args[0]); !written)
    throw CommandError("snapshot: " + written.error().message);
}

void HeadlessHost::where(const Command& c) {
  const auto& vc = *controller();
  kit::View v = vc.interface().find(c.args[0]);
  if (!v && c.args[0] == "bannerView_") v = vc.bannerView_;
  if (!v) throw CommandError("no element named '" + c.args[0] + "'");
  // Where on the screen it lies, in points, as laid out for the screen's size.
  const kit::Rect f = v.frameInRoot();
  const kit::Size screen = m_platform->screenSize();
  m_trace.emit("where", {{"id", c.args[0]},
                         {"frame", {f.origin.x, f.origin.y, f.size.width, f.size.height}},
                         {"screen", {screen.width, screen.height}}});
}

void HeadlessHost::read(const Command& c) {
  if (c.args[0] == "statusBar" && !(m_app && controller()->interface().find(c.args[0]))) {  // not an element
    const kit::StatusBar bar = statusBarNow();
    const Json battery = bar.battery ? Json{{"level", bar.battery->level}, {"charging", bar.battery->charging}} : Json(nullptr);
    m_trace.emit("read", {{"id", "statusBar"}, {"shown", bar.shown}, {"time", bar.time}, {"battery", battery}});
    return;
  }
  const auto& vc = *controller();
  kit::View v = vc.interface().find(c.args[0]);
  if (!v) throw CommandError("no element named '" + c.args[0] + "'");
  Json fields = {{"id", c.args[0]}, {"shown", v.isVisible() && v.isDescendantOf(vc.view())}};
  fields.update(describeView(v));
  m_trace.emit("read", fields);
}

void HeadlessHost::opener(const Command& c) {
  // web-only: an opener that finds no software centre for "appstream:" pages.
  m_urls.setInstalled(c.args[0] != "missing");
  m_urls.setSoftwareCentre(c.args[0] == "installed");
}

int HeadlessHost::run(std::string_view script, const std::string& scriptName) {
  std::vector<Command> commands;
  try {
    commands = parseScript(script);
  } catch (const ScriptError& e) {
    m_errors << scriptName << ":" << e.line() << ": " << e.said().inUserLanguage() << '\n';
    return 2;
  }
  // A trace that did not reach its reader is a failed run, whatever the script did.
  auto traceLost = [&] {
    if (m_trace.writeError().empty()) return false;
    /* TRANSLATORS: %s is the system's reason. */
    m_errors << "pellimore: " << kit::Message("cannot write the trace: %s", m_trace.writeError()).inUserLanguage() << '\n';
    return true;
  };
  for (const auto& c : commands) {
    try {
      execute(c);
    } catch (const CommandError& e) {
      m_trace.emit("error", {{"line", c.line}, {"message", e.what()}});
      if (traceLost()) return 1;
      m_errors << scriptName << ":" << c.line << ": " << e.what() << '\n';
      return 1;
    } catch (const StartupError& e) {
      m_errors << e.what() << '\n';
      return 2;
    }
    if (traceLost()) return 1;
  }
  return 0;
}

Json HeadlessHost::dump() const { return m_app ? dumpState(*m_app->viewController(), *m_platform) : Json(nullptr); }

}  // namespace headless
