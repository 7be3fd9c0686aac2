// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/support/CallDriver.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/support/Waiting.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {
// Plays the same call twice, once as headless scripts that write reference PNGs and once as clicks
// and keys sent to a real window, then compares the two by pixels. prepare() comes first: it seeds
// defaults.sqlite3, which snapshot() copies and launch() opens, and it makes the "main" reference
// that launch() waits for. Everything meets in m_dir under the reference's name. After launch()
// the input methods act on m_window, and waitFor() polls the screen until it matches.
constexpr double kSameScreen = 0.002;  // two renderings of one screen: a stray antialiased pixel at most
}

CallDriver::CallDriver(fs::path binary, const XServer& x, fs::path scratch)
    : m_binary(std::move(binary)), m_x(x), m_dir(std::move(scratch)) {
  fs::create_directories(m_dir);
}

// SIGTERM lets the app close by itself within three seconds before SIGKILL. m_app is null when
// launch() was never reached.
CallDriver::~CallDriver() {
  if (m_app && m_app->running()) {
    m_app->signal(SIGTERM);
    if (!m_app->wait(milliseconds(3000))) m_app->signal(SIGKILL);
  }
}

// Points to pixels: kNameBand {10, 56, 300, 48} becomes {20, 112, 600, 96}. kScale has to agree
// with the "--scale 2" that launch() passes.
Region CallDriver::pixels(Band b) {
  return {static_cast<int>(b.x * kScale), static_cast<int>(b.y * kScale), static_cast<int>(b.width * kScale),
          static_cast<int>(b.height * kScale)};
}

bool CallDriver::prepare(int delayRow, std::string& why) {
  // The first launch's prompts answered once, headless: the next launches show none.
  std::ofstream(m_dir / "seed.script") << "launch\nalert OK\nalert \"i will change it\"\nquit\n";
  // The temporary stream above closes at the end of its statement, so the script is complete on
  // disk before the binary reads it.
  auto r = run({m_binary.string(), "--headless", "--script", (m_dir / "seed.script").string(), "--defaults",
                (m_dir / "defaults.sqlite3").string()},
               milliseconds(20000));
  if (r.status != 0) {
    why = "seeding the store failed: " + r.output;
    return false;
  }
  // The reference run gets its own copy, so the name and delay it enters do not end up in the
  // store the window opens later.
  fs::copy_file(m_dir / "defaults.sqlite3", m_dir / "reference.sqlite3", fs::copy_options::overwrite_existing);

  std::ostringstream s;
  const auto snap = [&](const std::string& name) { s << "snapshot " << (m_dir / (name + ".png")).string() << '\n'; };
  s << "launch\n";
  snap("main");
  s << "tap incomingButton\n";
  snap("menu");
  s << "type Text \"Mum\"\ntap nextButton\n";
  snap("setup");
  s << "select pickerView " << delayRow << '\n';
  snap("setup-picked");
  s << "tap startButton\n";
  snap("waiting");
  s << "wait 5\n";
  snap("waiting-still");
  // The second run picks row 0 whatever delayRow is, so the incoming and in-call references do not
  // depend on the delay asked for.
  s << "quit\nlaunch\ntap incomingButton\ntype Text \"Mum\"\ntap nextButton\nselect pickerView 0\ntap startButton\nwait 5\n";
  snap("incoming");
  s << "tap ANSWER\n";
  snap("c0");
  for (int i = 1; i <= 6; ++i) {
    s << "wait 1\n";
    snap("c" + std::to_string(i));
  }
  s << "tap endButton\nwait 1\n";
  snap("ended");
  s << "quit\n";
  std::ofstream(m_dir / "reference.script") << s.str();
  r = run({m_binary.string(), "--headless", "--script", (m_dir / "reference.script").string(), "--defaults",
           (m_dir / "reference.sqlite3").string()},
          milliseconds(60000));
  if (r.status != 0) {
    why = "the headless snapshots failed: " + r.output;
    return false;
  }
  return true;
}

bool CallDriver::snapshot(const std::string& name, const std::string& steps, std::string& why) {
  const fs::path store = m_dir / (name + ".sqlite3"), script = m_dir / (name + ".script");
  // Each snapshot starts from the seeded store, not from what an earlier snapshot left in its own
  // copy.
  fs::copy_file(m_dir / "defaults.sqlite3", store, fs::copy_options::overwrite_existing);
  std::ofstream(script) << "launch\n" << steps << "snapshot " << (m_dir / (name + ".png")).string() << "\nquit\n";
  // The window's own address book and album: what the snapshot shows is what the window will.
  const auto r = run({m_binary.string(), "--headless", "--script", script.string(), "--defaults", store.string(),
                      "--contacts", (m_dir / "contacts.vcf").string(), "--photos", (m_dir / "photos").string()},
                     milliseconds(20000));
  if (r.status != 0) why = "the headless snapshot " + name + " failed: " + r.output;
  return r.status == 0;
}

bool CallDriver::launch(const Env& extra, std::string& why) {
  Env env = m_x.env();
  // An entry in `extra` wins over the X server's variable of the same name.
  for (const auto& [k, v] : extra) env[k] = v;
  m_app = std::make_unique<Process>(
      std::vector<std::string>{m_binary.string(), "--scale", "2", "--defaults", (m_dir / "defaults.sqlite3").string(),
                               "--contacts", (m_dir / "contacts.vcf").string(), "--photos", (m_dir / "photos").string()},
      env, m_dir / "app.log");
  const auto id = m_x.findWindow("Pellimore", milliseconds(15000));
  if (!id) {
    why = "no window titled Pellimore appeared; the app said: " + appOutput();
    return false;
  }
  m_window = *id;
  // Waiting for the first screen keeps the caller's first tap from reaching a window that has not
  // drawn its controls yet.
  if (!waitFor("main", kWholeScreen, milliseconds(10000))) {
    why = "the window never showed the main screen";
    return false;
  }
  return true;
}

std::string CallDriver::appOutput() const {
  return readText(m_dir / "app.log");
}

// Spot {160, 228} is clicked at pixel (320, 456).
bool CallDriver::tap(Spot s) { return m_x.click(m_window, static_cast<int>(s.x * kScale), static_cast<int>(s.y * kScale)); }

bool CallDriver::scroll(Spot s, int notches) {
  return m_x.scroll(m_window, static_cast<int>(s.x * kScale), static_cast<int>(s.y * kScale), notches);
}

bool CallDriver::type(const std::string& text) { return m_x.type(m_window, text); }

bool CallDriver::keys(const std::vector<std::string>& names) { return m_x.keys(m_window, names); }

Image CallDriver::screen() const { return m_x.capture(m_window, m_dir); }

Image CallDriver::reference(const std::string& name) const { return Image::fromPng(m_dir / (name + ".png")); }

Match CallDriver::compare(const Image& screen, const std::string& name, Band band, int shake) const {
  return bestMatch(screen, reference(name), pixels(band), shake);
}

// Needs a launched app, since the loop asks m_app whether it still runs. At least one screen is
// taken even with a zero limit, and an app that exits ends the wait early. A reference that cannot
// be read is an empty image, which differs by 1 and so never matches.
bool CallDriver::waitFor(const std::string& name, Band band, milliseconds limit, int shake, Image* last) {
  const Image ref = reference(name);
  const auto until = std::chrono::steady_clock::now() + limit;
  Image shot;
  bool matched = false;
  do {
    shot = screen();
    // Over the whole screen, 640 by 960 pixels, up to 1228 may differ; over kNameBand, 600 by 96,
    // up to 115.
    if (!shot.empty() && bestMatch(shot, ref, pixels(band), shake).difference < kSameScreen) {
      matched = true;
      break;
    }
    std::this_thread::sleep_for(milliseconds(100));
  } while (std::chrono::steady_clock::now() < until && m_app->running());
  if (!matched && !shot.empty()) shot.writePng(m_dir / ("mismatch-" + name + ".png"));
  if (last) *last = shot;
  return matched;
}

// Needs a prepare() with the same delayRow, because "setup-picked" shows the wheel on that row.
// Each tap that changes the panel is followed by a wait for the new one, so the next input does
// not land on the old panel.
bool CallDriver::stageCall(int delayRow, std::string& why) {
  const milliseconds step(5000);
  auto fail = [&](const std::string& what) {
    why = what;
    return false;
  };
  if (!tap(kIncomingButton) || !waitFor("menu", kWholeScreen, step)) return fail("the menu panel did not come");
  if (!tap(kNameField) || !type("Mum")) return fail("could not type the name");
  if (!tap(kNextButton) || !waitFor("setup", kWholeScreen, step)) return fail("the setup panel did not come after the name");
  // The count takes the wheel to start on row 1: row 0 is one tap above the band, row 1 needs 0
  // notches and row 4 needs 3.
  const bool picked = delayRow == 0 ? tap(kPickerRowAbove) : scroll(kPickerCentre, delayRow - 1);
  if (!picked || !waitFor("setup-picked", kWholeScreen, step)) return fail("the delay wheel did not settle on its row");
  if (!tap(kStartButton) || !waitFor("waiting", kWaitingText, step)) return fail("the waiting panel did not come");
  return true;
}

}  // namespace e2e
