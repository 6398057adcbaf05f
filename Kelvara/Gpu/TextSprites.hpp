#pragma once
// Short captions rendered once into a premultiplied picture at three pixels per point and kept
// as textures, cached by style, size and text. Drawn like any picture sprite.

#include "Kelvara/Gpu/GpuCommands.hpp"

#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

class TextSprites {
public:
    enum class Style { gold, ink };

    struct Sprite {
        GpuTextureId texture = 0;
        double width = 0; // points: the texture's pixel size ÷ 3
        double height = 0;
    };

    // Turns a rendered caption into a texture; 0 when it cannot be made.
    using TextureMaker = std::function<GpuTextureId(const QImage&)>;

    // fontFolder holds "Kalam-Bold" and "Kalam-Regular" (.ttf, or .woff); missing files leave the
    // default font in their place.
    TextSprites(TextureMaker maker, QString fontFolder);

    // The one instance, making textures with the shared GPU context.
    static TextSprites& shared();

    // The caption's sprite, or none when it cannot be rendered (nothing is cached then).
    std::optional<Sprite> sprite(const QString& text, Style style, double size);

    // The caption's picture: premultiplied RGBA, an 18-pixel margin on every side; null when empty.
    QImage render(const QString& text, Style style, double size);

    // Registers the two fonts once; true when both were found.
    bool registerFonts();

private:
    TextureMaker maker_;
    QString fontFolder_;
    std::optional<bool> fontsRegistered_;
    std::map<Style, std::map<double, std::map<QString, Sprite>>> cache_;
};

// The words of Santa's visit scene. Only English exists; any other language reads English.
namespace visit_captions {

struct Caption {
    std::map<std::string, std::vector<std::string>> texts; // language code → text (a list for the cheers)
    TextSprites::Style style;
    double size;
};

const Caption& cheers();
const Caption& firstTry();
const Caption& soClose();
const Caption& ringTheBells();
const Caption& openMe();
const Caption& openMeFirst();
const Caption& finishYourWish();
const Caption& wishIsWithSanta();

// The caption's texts in the language (language code, e.g. "en").
const std::vector<std::string>& textsFor(const Caption& caption, const std::string& language);

} // namespace visit_captions
} // namespace kelvara::app
