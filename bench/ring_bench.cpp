// SPDX-License-Identifier: GPL-3.0-or-later
// How late the ring is, and what it costs in memory. (1) Timer due -> the first non-silent sample reaches
// the audio device, through SDL's disk audio driver writing into a pipe this program reads: the platform's
// player as the call plays it (prepared at Start, a 5-second delay, the run loop waiting in SDL's event
// wait), beside a program doing the least the job needs (at the due time: SDL audio up, a device opened
// on a buffer of sound). (2) The window app's resident memory before Start and after the first ring.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "bench/window_bench_support.h"
#include "host/window/EventWait.h"
#include "host/window/SdlAudio.h"
#include "host/window/WindowObserver.h"
#include "platform/media/AudioPlayer.h"
#include "platform/toolkit/Platform.h"
#include "platform/core/Timer.h"
#include "platform/toolkit/URLOpener.h"
#include "tests/e2e/support/CallDriver.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using Steady = steady_clock;

namespace {

constexpr auto kDelay = seconds(5);
constexpr int kRounds = 3;

// The other end of the pipe the disk driver writes to: the time the first buffer with a sample that is
// not silence arrives. The driver opens the pipe once per device, so it is read again after each close.
class DeviceTap {
 public:
  explicit DeviceTap(fs::path fifo) : m_fifo(std::move(fifo)) {
    ::unlink(m_fifo.c_str());
    if (::mkfifo(m_fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + m_fifo.string());
    m_thread = std::thread([this] { run(); });
  }
  ~DeviceTap() {
    m_stop = true;
    // A reader waiting for a writer is let go by one that opens and closes at once.
    const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    m_thread.join();
    ::unlink(m_fifo.c_str());
  }
  std::optional<Steady::time_point> firstSound(milliseconds limit) {
    const auto until = Steady::now() + limit;
    while (Steady::now() < until) {
      {
        std::lock_guard lock(m_mutex);
        if (m_first) return m_first;
      }
      std::this_thread::sleep_for(microseconds(200));
    }
    return std::nullopt;
  }
  void reset() {
    std::lock_guard lock(m_mutex);
    m_first.reset();
  }

 private:
  void run() {
    std::vector<unsigned char> buffer(1 << 16);
    while (!m_stop) {
      const int fd = ::open(m_fifo.c_str(), O_RDONLY);
      if (fd < 0) return;
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        const auto now = Steady::now();
        // Float silence is all zero bytes.
        const bool sound = std::any_of(buffer.begin(), buffer.begin() + n, [](unsigned char b) { return b != 0; });
        std::lock_guard lock(m_mutex);
        if (sound && !m_first) m_first = now;
      }
      ::close(fd);
    }
  }

  fs::path m_fifo;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::optional<Steady::time_point> m_first;
  std::thread m_thread;
};

double msBetween(Steady::time_point a, Steady::time_point b) { return duration<double, std::milli>(b - a).count(); }

// The platform's player, as the call rings: prepared at Start, played by the delay's timer.
std::optional<double> pellimoreRound(DeviceTap& tap, const fs::path& scratch, int round) {
  const fs::path ringtone = scratch / ("ring-" + std::to_string(round) + ".m4r");  // nothing of it kept yet
  fs::copy_file(fs::path(PELLIMORE_RESOURCE_DIR) / "ring.m4r", ringtone, fs::copy_options::overwrite_existing);
  kit::SteadyClock clock;
  window::WindowObserver observer;
  window::SdlAudio audio(clock);
  kit::RecordingURLOpener urls;
  kit::PlatformConfig paths;
  paths.resources = PELLIMORE_RESOURCE_DIR;
  paths.defaults = scratch / "defaults.sqlite3";
  std::optional<double> late;
  {
    kit::Platform platform(paths, clock, observer, audio, urls);
    kit::RunLoop& runLoop = platform.runLoop();
    const kit::URL url = kit::URL::fileURLWithPath(ringtone.string());
    tap.reset();
    kit::AudioPlayer::prepareToPlay(url);
    const auto due = Steady::now() + kDelay;
    kit::AudioPlayer player;
    bool rang = false;
    Steady::time_point fired;
    kit::Timer now = kit::Timer::scheduledTimerWithTimeInterval(
        duration<double>(kDelay).count(),
        [&] {
          fired = Steady::now();
          player = kit::AudioPlayer::initWithContentsOfURL(url);
          player.setNumberOfLoops(-1);
          player.play();
          rang = true;
        },
        "Now", kit::Repeats::No);
    while (!rang) {
      SDL_Event e;
      if (window::waitForEvent(e, clock, runLoop.nextDue()))
        while (SDL_PollEvent(&e)) {
        }
      runLoop.fireDueTimers();
    }
    if (const auto first = tap.firstSound(milliseconds(2000))) {
      late = msBetween(due, *first);
      std::printf("ring round %d: the timer fired %.2f ms late, the sound reached the device %.2f ms after\n",
                  round + 1, msBetween(due, fired), msBetween(fired, *first));
    }
    player.stop();
  }
  return late;
}

// The least the job needs: at the due time, SDL's audio comes up and a device opens on a buffer of sound.
struct Tone {
  std::vector<float> samples;  // one second of 440 Hz, stereo
  std::size_t at = 0;
  Tone() : samples(44100 * 2) {
    for (std::size_t i = 0; i < samples.size(); i += 2)
      samples[i] = samples[i + 1] = 0.2f * float(std::sin(2 * M_PI * 440.0 * double(i / 2) / 44100.0));
  }
};

void SDLCALL referenceFill(void* userdata, Uint8* stream, int bytes) {
  auto& tone = *static_cast<Tone*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  for (std::size_t i = 0; i < static_cast<std::size_t>(bytes) / sizeof(float); ++i) {
    out[i] = tone.samples[tone.at];
    tone.at = (tone.at + 1) % tone.samples.size();
  }
}

std::optional<double> referenceRound(DeviceTap& tap) {
  Tone tone;
  tap.reset();
  const auto due = Steady::now() + kDelay;
  std::this_thread::sleep_until(due);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::nullopt;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = referenceFill;
  want.userdata = &tone;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return std::nullopt;
  SDL_PauseAudioDevice(device, 0);
  std::optional<double> late;
  if (const auto first = tap.firstSound(milliseconds(2000))) late = msBetween(due, *first);
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return late;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[v.size() / 2];
}

long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The window app's resident memory on the setup screen just before Start, and after its first ring.
bool measureMemory(double& before, double& after, std::string& why) {
  auto x = windowbench::privateDisplay("ring memory");
  if (!x) {
    why = "no private display";
    return false;
  }
  const fs::path dir = fs::temp_directory_path() / ("pellimore-bench-ring-memory-" + std::to_string(::getpid()));
  e2e::CallDriver driver(PELLIMORE_BINARY, *x, dir);
  const milliseconds step(5000);
  if (!driver.prepare(0, why) || !driver.launch({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}}, why))
    return false;
  if (!driver.tap(e2e::kIncomingButton) || !driver.waitFor("menu", e2e::kWholeScreen, step) ||
      !driver.tap(e2e::kNameField) || !driver.type("Mum") || !driver.tap(e2e::kNextButton) ||
      !driver.waitFor("setup", e2e::kWholeScreen, step) || !driver.tap(e2e::kPickerRowAbove) ||
      !driver.waitFor("setup-picked", e2e::kWholeScreen, step)) {
    why = "could not reach the setup screen";
    return false;
  }
  std::this_thread::sleep_for(milliseconds(500));
  before = double(residentKilobytes(driver.app().pid())) / 1024.0;
  if (!driver.tap(e2e::kStartButton) || !driver.waitFor("incoming", e2e::kWholeScreen, milliseconds(15000), 16)) {
    why = "the call did not ring";
    return false;
  }
  std::this_thread::sleep_for(seconds(2));
  after = double(residentKilobytes(driver.app().pid())) / 1024.0;
  fs::remove_all(dir);
  return true;
}

}  // namespace

int main() {
  const fs::path scratch = fs::temp_directory_path() / ("pellimore-bench-ring-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  {
    DeviceTap tap(scratch / "device.pcm");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (scratch / "device.pcm").c_str(), 1);
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      std::printf("ring: no SDL (%s)\n", SDL_GetError());
      return 1;
    }
    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
      const auto p = pellimoreRound(tap, scratch, round);
      const auto r = referenceRound(tap);
      std::printf("ring round %d: pellimore %s, reference %s\n", round + 1,
                  p ? bench::amount(*p, "ms", 2).c_str() : "no sound", r ? bench::amount(*r, "ms", 2).c_str() : "no sound");
      if (p) ours.push_back(*p);
      if (r) reference.push_back(*r);
    }
    SDL_Quit();
    bench::figure("timer due -> first non-silent sample at the device (5 s delay, SDL disk audio), median of " +
                      std::to_string(kRounds),
                  median(ours), median(reference), "ms", 2);
  }
  fs::remove_all(scratch);

  double before = 0, after = 0;
  std::string why;
  if (measureMemory(before, after, why))
    bench::figure("resident memory after the first ring (reference: before Start)", after, before, "MiB", 1);
  else
    std::printf("ring memory: skipped (%s)\n", why.c_str());
  return 0;
}
