#include "ArgumentHiding.h"

#include <cstring>

void HideArgument(char* argument) {
    if (!argument) return;
    // The length stays, so the following arguments keep their place; only
    // the content goes.
    const size_t length = std::strlen(argument);
    std::memset(argument, 'x', length);
}
