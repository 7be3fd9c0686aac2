// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Device.h"

#include "platform/toolkit/NotificationCenter.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/View.h"

namespace kit {

Device& Device::currentDevice() { return Platform::current().device(); }

void Device::setProximityMonitoringEnabled(bool enabled) {
  if (m_monitoring == enabled) return;
  m_monitoring = enabled;
  if (!enabled) m_near = false;
  if (Platform::exists()) Platform::current().observer().proximityMonitoringChanged(enabled);
}

void Device::sensorChanged(bool near) {
  // Without monitoring the sensor is off: its state reads far and nothing is posted.
  if (!m_monitoring || m_near == near) return;
  m_near = near;
  setNeedsDisplay();
  if (Platform::exists())
    Platform::current().notifications().postNotificationName(kDeviceProximityStateDidChangeNotification, this);
}

}  // namespace kit
