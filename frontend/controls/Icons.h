#pragma once
// Quillbox's pictures, drawn in code so that the program needs no picture files: the program's
// icon, the icons of the list buttons, of the output kinds and the Convert button's two. Each is
// named by the resource number the dialogs use. GUI thread only.

#include <QIcon>
#include <QPixmap>

namespace quillbox {

enum IconResource {
    kProgramIcon = 129,
    kAddIcon = 142,
    kClearIcon = 147,
    kRemoveIcon = 148,
    kImageKindIcon = 150,
    kTextKindIcon = 151,
    kHtmlKindIcon = 152,
    kWordKindIcon = 153,
    kConvertIcon = 155,
    kConvertPressedIcon = 156,
};

// The picture `size` pixels square; a null pixmap for a number that names none.
QPixmap DrawIcon(int resource, int size);
// The picture at the sizes the window uses.
QIcon QuillboxIcon(int resource);

}  // namespace quillbox
