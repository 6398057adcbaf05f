#pragma once
// The pet-the-fox cursor: the "pet-hand" picture from the resource folder, or a drawn hand when it
// is missing, centred in 40 × 40 points with the hot spot in the middle.

#include <QCursor>
#include <QImage>
#include <QString>

namespace kelvara::app {

inline constexpr int petCursorSize = 40;

// The hand picture: "pet-hand.png" in the folder, else the drawn hand; a null image when neither.
QImage petHandPicture(const QString& resourceFolder);
// The hand drawn in white with a dark outline, for when no picture exists.
QImage drawnPetHand();
// The 40 × 40 cursor image at the device pixel ratio: tilted by 10° and a little smaller when pressed.
QImage petCursorImage(const QImage& hand, bool pressed, double pixelRatio);
// The two shared cursors, made on first use; the system open hand when no hand can be made.
const QCursor& petCursor(bool pressed);

} // namespace kelvara::app
