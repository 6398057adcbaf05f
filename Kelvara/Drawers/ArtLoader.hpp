#pragma once
// Art holders: one class per picture set (FoxArt, TreeArt, …) holding its textures and what was
// measured with them. A holder is made once per process, on first use on the main thread, and is
// all-or-nothing: one missing picture or a bad description leaves it absent and the feature
// undrawn (or drawn in code, where the drawer has shapes of its own). Never a crash, no message.
//
// A holder is any type with a static `load(ArtLoader&)` that asks the loader for each picture and
// description it needs:
//
//     struct BellsArt {
//         ArtPicture big, ribbon;
//         static BellsArt load(ArtLoader& loader)
//         {
//             return { loader.picture("bell-big"), loader.picture("bells-ribbon") };
//         }
//     };
//     const BellsArt* art = sharedArt<BellsArt>(); // null: draw nothing
//
// Drawers keep the pointer they got on first use for their whole life (ArtSlot below).

#include "Kelvara/Drawers/PictureLoader.hpp"
#include "Kelvara/Gpu/GpuCommands.hpp"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvara::app {

// One loaded picture: its texture and its size in pixels.
struct ArtPicture {
    GpuTextureId texture = 0;
    int width = 0;
    int height = 0;
    bool isValid() const { return texture != 0; }
};

class ArtLoader {
public:
    // folder: where "<name>.png" and "<name>.json" are read; maker: how a picture becomes a texture.
    ArtLoader(QString folder, TextureMaker maker);
    // The process's resource folder and the shared GPU context.
    static ArtLoader forProcess();

    // The picture "<name>.png"; an invalid picture (and the set incomplete) when it is missing,
    // undecodable or the texture cannot be made.
    ArtPicture picture(const QString& name);
    // The whole file (a description read by a reader of its own); none (and the set incomplete) when
    // missing or unreadable.
    std::optional<QByteArray> bytes(const QString& fileName);
    // The JSON object "<name>.json"; none (and the set incomplete) when missing, unreadable or not an object.
    std::optional<QJsonObject> description(const QString& name);
    // A description of numbers under picture names, nothing else; none (and the set incomplete) otherwise.
    std::optional<QJsonObject> numberTable(const QString& name);
    // A picture the holder draws in code, made into a texture; invalid (and the set incomplete) when
    // the texture cannot be made.
    ArtPicture drawn(const QString& name, const QImage& image);
    // A loader over the same folder and GPU whose failures stay its own: for a holder that tries its
    // pictures and draws its own set when they are not all there.
    ArtLoader trial() const { return ArtLoader(folder_, maker_); }
    // Marks the set incomplete for a reason of the holder's own (a description missing a key).
    void fail(const QString& what);

    bool complete() const { return failures_.isEmpty(); }
    const QString& folder() const { return folder_; }
    // What failed, for tests and logs.
    const QStringList& failures() const { return failures_; }

private:
    QString folder_;
    TextureMaker maker_;
    QStringList failures_;
};

// A holder made with this loader, or none when anything it asked for failed.
template <class Art> std::optional<Art> makeArt(ArtLoader& loader)
{
    Art art = Art::load(loader);
    if (!loader.complete())
        return std::nullopt;
    return art;
}

// The holder of the process, made on first call; null forever when it could not be made.
template <class Art> const Art* sharedArt()
{
    static const std::optional<Art> art = [] {
        ArtLoader loader = ArtLoader::forProcess();
        return makeArt<Art>(loader);
    }();
    return art ? &*art : nullptr;
}

// Whether the holder of the process would load, answered from the files alone (no GPU context is
// needed): what offers a feature asks this before any screen has drawn. Read once.
template <class Art> bool artLoads()
{
    static const bool loads = [] {
        ArtLoader loader(ArtLoader::forProcess().folder(), [](const QImage&) -> GpuTextureId { return 1; });
        return makeArt<Art>(loader).has_value();
    }();
    return loads;
}

// A drawer's view of its holder: read on first use and kept (including its absence).
template <class Art> class ArtSlot {
public:
    using Source = const Art* (*)();
    explicit ArtSlot(Source source = &sharedArt<Art>)
        : source_(source)
    {
    }
    const Art* get()
    {
        if (!asked_) {
            art_ = source_();
            asked_ = true;
        }
        return art_;
    }

private:
    Source source_;
    const Art* art_ = nullptr;
    bool asked_ = false;
};

} // namespace kelvara::app
