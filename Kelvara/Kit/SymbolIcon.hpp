#pragma once
// The one symbol provider: names the windows use ("snowflake", "leaf.fill") drawn from the Tabler
// glyphs staged in the symbol folder, tinted in one colour and cached. An unknown name draws "circle";
// a glyph missing from the folder (the icons were not installed) draws a plain circle. Main thread only.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace kelvara::app {

class SymbolIcon {
public:
    // The symbol at `pixelSize` logical pixels for a screen of `ratio` device pixels per pixel.
    static QImage image(const QString& name, int pixelSize, const QColor& colour, qreal ratio = 1);
    // The symbol at 1× and 2×, for buttons and menus.
    static QIcon icon(const QString& name, const QColor& colour, int pixelSize = 16);
    // Whether the glyph file of the name is there; callers that would show only a circle show text.
    static bool available(const QString& name);
    // The glyph file drawn for the name, or the empty text when it is missing.
    static QString glyphFile(const QString& name);

    // $KELVARA_RESOURCES/symbols, else <prefix>/share/kelvara/symbols beside the program.
    static QString defaultFolder();
    // Reads another folder's table and glyphs from now on (tests); the cache starts empty.
    static void setFolder(const QString& folder);
    static QString folder();
};

} // namespace kelvara::app
