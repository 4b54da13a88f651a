/*
 * Paints small pictures with QPainter and hands them out as pixmaps or as one multi-size icon.
 * DrawIcon sets up a transparent square and scales the painter, then DrawOnGrid picks the picture
 * by resource number, built from shared pieces such as the sheet, the badge and the round sign.
 * Its bool result decides whether the caller gets the picture or a null pixmap. QuillboxIcon
 * repeats this for five sizes.
 */
#include "frontend/controls/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace quillbox {

namespace {

// Every picture is drawn on a 16 by 16 grid and scaled.
constexpr double kGrid = 16.0;

// A sheet with its top right corner folded, as the output kinds and the program show documents.
void DrawSheet(QPainter& painter) {
    // The corners lie on half units so that, at 16 pixels, the pen of width 1 fills whole pixels
    // instead of smearing over two.
    QPainterPath sheet;
    sheet.moveTo(2.5, 0.5);
    sheet.lineTo(10.5, 0.5);
    sheet.lineTo(13.5, 3.5);
    sheet.lineTo(13.5, 15.5);
    sheet.lineTo(2.5, 15.5);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(110, 110, 120), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 3.5));
    painter.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
}

// Goes on after DrawSheet, as it covers the sheet's lower left part. The font's 8 pixels are grid
// units, because the painter is already scaled: at size 32 the letters come out 16 pixels high.
void DrawBadge(QPainter& painter, const QColor& colour, const QString& letters) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0, 6, 11, 9), 1.5, 1.5);
    QFont font = painter.font();
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 6, 11, 9), Qt::AlignCenter, letters);
}

// A round button face with a white sign on it.
void DrawRoundSign(QPainter& painter, const QColor& colour, const QPainterPath& sign) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sign);
}

// Each line starts with its own moveTo, so the strokes stay separate. The plus is two strokes
// crossing at (8, 8), with no line joining them.
QPainterPath Strokes(std::initializer_list<QLineF> lines) {
    QPainterPath path;
    for (const QLineF& line : lines) {
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    return path;
}

// Returns false, with nothing painted, for a number it does not know. Later shapes cover earlier
// ones, and pen and brush carry over from step to step, so a new case must set both before it
// draws.
bool DrawOnGrid(QPainter& painter, int resource) {
    switch (resource) {
    case kProgramIcon: {
        DrawSheet(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(204, 0, 0));
        painter.drawRect(QRectF(3, 11, 10, 4));
        // The quill across the sheet.
        QPainterPath quill;
        quill.moveTo(4, 12);
        quill.cubicTo(6, 6, 10, 3, 15, 1);
        quill.cubicTo(13, 6, 9, 9, 4, 12);
        painter.setBrush(QColor(60, 60, 70));
        painter.drawPath(quill);
        return true;
    }
    case kAddIcon:
        DrawRoundSign(painter, QColor(67, 160, 71), Strokes({{8, 4, 8, 12}, {4, 8, 12, 8}}));
        return true;
    case kRemoveIcon:
        DrawRoundSign(painter, QColor(211, 47, 47), Strokes({{4, 8, 12, 8}}));
        return true;
    case kClearIcon:
        DrawRoundSign(painter, QColor(117, 117, 125), Strokes({{5, 5, 11, 11}, {11, 5, 5, 11}}));
        return true;
    case kWordKindIcon:
        DrawSheet(painter);
        DrawBadge(painter, QColor(43, 87, 154), QStringLiteral("W"));
        return true;
    case kHtmlKindIcon:
        DrawSheet(painter);
        DrawBadge(painter, QColor(227, 76, 38), QStringLiteral("<>"));
        return true;
    case kTextKindIcon:
        DrawSheet(painter);
        painter.setPen(QPen(QColor(90, 90, 100), 1));
        // Draws lines at 5.5, 7.5, 9.5, 11.5 and 13.5; only the last fails y < 13 and stops short
        // at 8.5, like the end of a paragraph.
        for (double y = 5.5; y < 14; y += 2) painter.drawLine(QPointF(4.5, y), QPointF(y < 13 ? 11.5 : 8.5, y));
        return true;
    case kImageKindIcon: {
        DrawSheet(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(129, 199, 240));
        painter.drawRect(QRectF(4, 6, 8, 7));
        painter.setBrush(QColor(255, 200, 40));
        painter.drawEllipse(QRectF(9, 7, 2, 2));
        QPainterPath hills;
        hills.moveTo(4, 13);
        hills.lineTo(7, 9);
        hills.lineTo(9, 11);
        hills.lineTo(10, 10);
        hills.lineTo(12, 13);
        hills.closeSubpath();
        painter.setBrush(QColor(56, 142, 60));
        painter.drawPath(hills);
        return true;
    }
    case kConvertIcon: {
        QPainterPath play;
        play.moveTo(4, 2);
        play.lineTo(14, 8);
        play.lineTo(4, 14);
        play.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(play);
        return true;
    }
    case kConvertPressedIcon:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
        return true;
    default: return false;
    }
}

}  // namespace

QPixmap DrawIcon(int resource, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Dividing by a double keeps the fraction: size 20 scales by 1.25.
    painter.scale(size / kGrid, size / kGrid);
    const bool drawn = DrawOnGrid(painter, resource);
    // Ends painting before the pixmap is copied out, so that no painter is still active on it.
    painter.end();
    return drawn ? pixmap : QPixmap();
}

QIcon QuillboxIcon(int resource) {
    QIcon icon;
    for (int size : {14, 16, 20, 32, 48}) {
        const QPixmap pixmap = DrawIcon(resource, size);
        // An unknown number gives a null pixmap at each size, so the icon stays empty.
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace quillbox
