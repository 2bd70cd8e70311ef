#pragma once

// The names the settings window lists for the sound devices and cameras.
// The audio and video parts provide them; the list order is the device
// index the settings store.

#include <QStringList>

namespace kovira {

class DeviceListProvider {
  public:
    virtual ~DeviceListProvider() = default;
    virtual QStringList AudioOutputDevices() const = 0;
    virtual QStringList AudioInputDevices() const = 0;
    virtual QStringList Cameras() const = 0;
};

// Fixed lists: for tests, and until the audio and video parts list real devices.
class FixedDeviceList : public DeviceListProvider {
  public:
    QStringList outputs;
    QStringList inputs;
    QStringList cameras;

    QStringList AudioOutputDevices() const override { return outputs; }
    QStringList AudioInputDevices() const override { return inputs; }
    QStringList Cameras() const override { return cameras; }
};

} // namespace kovira
