#pragma once

// The settings window's device lists, read from the sound system each time
// the window opens. Cameras come with live video; until then none is listed.

#include "audio/AudioDevice.h"
#include "ui/settings/DeviceListProvider.h"

namespace kovira {

class AudioDeviceList : public DeviceListProvider {
  public:
    explicit AudioDeviceList(AudioBackend& backend) : backend_(backend) {}

    QStringList AudioOutputDevices() const override { return Names(backend_.ListOutputs()); }
    QStringList AudioInputDevices() const override { return Names(backend_.ListInputs()); }
    QStringList Cameras() const override { return {}; }

  private:
    static QStringList Names(const std::vector<std::string>& names) {
        QStringList list;
        for (const std::string& name : names) list << QString::fromStdString(name);
        return list;
    }

    AudioBackend& backend_;
};

} // namespace kovira
