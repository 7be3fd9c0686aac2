// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide services every library of the toolkit reaches, installed by a host for the life of one
// launch: the paths it was given, the run loop, the host's observer and speakers, the resource bundle.
// The platform is global by nature (one main run loop a process), so this is a global. The only other one
// of ours is the cache of named images (platform/media/Image.cpp): kept for the process, keyed by resource
// folder, since an image once read never changes and the app asks for one by name wherever it shows it.
// `kit::Platform` (platform/toolkit/Platform.h) is the only kind of services there is: it adds what only the
// toolkit knows (alerts, the root controller, pictures prepared ahead) and opens the settings store.
#include <filesystem>

#include "platform/core/Geometry.h"

#include "platform/core/AudioOutput.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Observer.h"
#include "platform/core/RunLoop.h"

namespace kit {

class UserDefaults;

struct PlatformConfig {
  std::filesystem::path resources;  // the resource folder
  std::filesystem::path defaults;   // the user-defaults store
  std::filesystem::path contacts;   // the vCard file of the address book
  std::filesystem::path photos;     // the saved-photos album folder
  std::filesystem::path cache = {};  // where the album's index is kept; none (kept in memory only) when empty
  Size screen = {320, 480};         // the screen the app starts on, in points (the interface file's own)
};

// Fills the paths that were not given with their defaults (XDG folders, the resource folder beside the binary).
PlatformConfig withDefaults(PlatformConfig config);

class Services {
 public:
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  static Services& current();
  static bool exists();

  [[nodiscard]] const PlatformConfig& config() const { return m_config; }
  RunLoop& runLoop() { return m_runLoop; }
  Observer& observer() { return *m_observer; }
  Bundle& bundle() { return m_bundle; }
  AudioOutput& audio() { return m_audio; }
  // The settings store of this launch, opened when first asked for (the store library's standard one).
  virtual UserDefaults& defaults() = 0;

  // From now on nothing more is reported to the host (the process is ending).
  void silence() { m_observer = &m_silent; }

 protected:
  // Throws std::logic_error when services are already installed in this process.
  Services(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio);
  virtual ~Services();
  // Makes these the current services, once the whole platform is made; `retire` ends that before it is taken apart.
  void install();
  void retire();

 private:
  PlatformConfig m_config;
  Observer* m_observer;
  Observer m_silent;
  AudioOutput& m_audio;
  RunLoop m_runLoop;
  Bundle m_bundle;
};

}  // namespace kit
