// The program's pictures, drawn by code so that they are the same at every start.
#pragma once

#include <QPixmap>

namespace ui {

// Tool-bar strip: 384 x 100 pixels, 12 columns x 5 rows of 32 x 20 cells. Buttons start
// at cells 0, 3, ..., 45: cell c the normal image, c + 1 the pressed one, c + 2 a blank
// face. Cell 0 move, 3 copy, 6 delete, 9 rename, 12 attributes, 15 view, 18 open,
// 21 real name to clipboard, 24 extract, 27 new directory, 30 exit, 33 new window,
// 36 tile top to bottom, 39 tile side by side, 42 cascade, 45 refresh. Cells 48 to 59
// are empty.
QPixmap ToolBarStrip();

// The program icon, 32 x 32.
QPixmap ProgramIcon();

// Drive bar strip: 4 cells of 32 x 20: 0 compact disc, 1 floppy drive slot, 2 hard disk,
// 3 network drive labelled NET.
QPixmap DriveStrip();

// File-list strip: 9 cells of 20 x 16: 0 program window labelled EXE, 1 blank sheet,
// 2 sheet with lines of text, 3 sheet with a red question mark, 4 film strip,
// 5 loudspeaker with sound waves, 6 two joined eighth notes, 7 framed landscape,
// 8 sheet with a red exclamation mark.
QPixmap FileListStrip();

// Directory-tree strip: 2 cells of 20 x 16: 0 closed folder, 1 open folder holding papers.
QPixmap TreeStrip();

// Drag pictures, 32 x 32, the arrow's tip at the top left corner (hot spot 0, 0):
// copying (an arrow over a sheet marked with a plus sign) and moving (an arrow over a
// plain sheet).
QPixmap DragPictureCopy();
QPixmap DragPictureMove();

}  // namespace ui
