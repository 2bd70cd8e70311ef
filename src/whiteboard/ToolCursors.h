#pragma once

// The drawing surface's mouse pointer for each tool. Nine of them are our own
// pictures, numbered as the session registers them: 1 pencil, 2 eraser, 3 pen,
// 4 line, 5 oval, 6 filled oval, 7 rectangle, 8 filled rectangle, 9 brush.

#include "wire/PaintObjectRecord.h"

#include <QCursor>

namespace kovira::whiteboard {

constexpr int kTextBeamCursor = -1; // the standard text beam
constexpr int kCrossCursor = 0;     // the standard cross

// The cursor number of a paint tool: 1 … 9, or one of the two standard shapes above.
int PaintToolCursorNumber(TPaintTyp tool);
constexpr int kEraserCursor = 2;

// The cursor for a number from PaintToolCursorNumber; drawn once and kept.
QCursor ToolCursor(int number);

} // namespace kovira::whiteboard
