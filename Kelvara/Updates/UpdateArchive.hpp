#pragma once
// A downloaded update archive: proved (size, digest, Ed25519 signature) before anything in it is
// opened, then unpacked beside the installed folder and checked to be the announced Kelvara.

#include "Kelvara/Updates/UpdateFeed.hpp"

#include <QString>

namespace kelvara::app {

// Empty when the file at `path` is exactly the offered archive, signed by `publicKey` (32 raw bytes);
// otherwise the sentence for the user.
QString verifyArchive(const QString& path, const UpdateOffer& offer, const QByteArray& publicKey);

struct Staged {
    QString folder; // <stage>/Kelvara, ready to be renamed into place; empty on failure
    QString stage; // <parent>/.Kelvara-staged-<version>
    QString error;
};

// Unpacks a verified archive into <parent>/.Kelvara-staged-<version>/ and checks it: one top entry
// Kelvara/, its marker naming this program with the offered version and build, bin/kelvara a
// regular executable file, no link leading out of the folder. A failed stage is removed.
Staged stageArchive(const QString& archive, const QString& parent, const UpdateOffer& offer);

} // namespace kelvara::app
