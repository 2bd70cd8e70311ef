/*
 * Finds a stored device by name; with names {"Default","USB"} and a stored {0,"USB"}, the result
 * is 1, while an absent name gives the stored 0.
 */
#include "AudioDevice.h"

#include <algorithm>

namespace kovira {

int ResolveDevice(const AudioDeviceRef& device, const std::vector<std::string>& names) {
    if (!device.name.empty()) {
        const auto it = std::find(names.begin(), names.end(), device.name);
        if (it != names.end()) return static_cast<int>(it - names.begin());
    }
    return device.index;
}

} // namespace kovira
