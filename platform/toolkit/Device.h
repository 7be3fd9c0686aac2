// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device's proximity sensor. While monitoring is on, a change of state posts
// kDeviceProximityStateDidChangeNotification, and a host may darken its screen while something is near.
namespace kit {

class Device {
 public:
  static Device& currentDevice();

  void setProximityMonitoringEnabled(bool enabled);
  [[nodiscard]] bool isProximityMonitoringEnabled() const { return m_monitoring; }
  [[nodiscard]] bool proximityState() const { return m_near; }

  // The sensor reports a new state (from the host).
  void sensorChanged(bool near);

 private:
  bool m_monitoring = false;
  bool m_near = false;
};

}  // namespace kit
