#pragma once

// The pictures of the settings window's page buttons, drawn at run time.

#include <QIcon>

namespace kovira {

// One picture per page, in page order; other indexes give an empty icon.
QIcon SettingsTabPicture(int tab);

} // namespace kovira
