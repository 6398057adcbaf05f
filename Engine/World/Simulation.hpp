#pragma once

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Christmas/GoldSparkles.hpp"
#include "Engine/Christmas/JingleBells.hpp"
#include "Engine/Christmas/Santa.hpp"
#include "Engine/Christmas/SavedTree.hpp"
#include "Engine/Christmas/TreeRandom.hpp"
#include "Engine/Core/EngineInfo.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Fox/Visitor.hpp"
#include "Engine/Toys/Plough.hpp"
#include "Engine/Toys/SavedSnowman.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Engine/Toys/SnowChunk.hpp"
#include "Engine/Toys/Snowball.hpp"
#include "Engine/Toys/SnowballFight.hpp"
#include "Engine/Toys/Snowman.hpp"
#include "Engine/Toys/Splat.hpp"
#include "Engine/World/Effect.hpp"
#include "Engine/World/Particles.hpp"
#include "Engine/World/Pile.hpp"
#include "Engine/World/PileView.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Engine/World/SurfaceBuilder.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Engine/World/WindowRect.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace kelvara {

class Aurora;
class Fireflies;
class Fireworks;
class Leaves;
class Rain;
class Sakura;
class Starfall;
struct FireworksInputs;
struct FirefliesInputs;
struct FoliageInputs;
struct RainInputs;
struct StarfallInputs;
struct WorldWeathers;

// The pile under a ball and its snow surface there.
struct PileSurface {
    Pile* pile = nullptr;
    double surfaceY = 0;
};

// A held ball handed to another screen's world.
struct HandedBall {
    double radius = 0;
    double spin = 0;
};

// How a flying ball met the snow: not at all, landed or bounced, or burst (the ball goes).
enum class BallLanding : int { none = 0, landed = 1, burst = 2 };

struct PointerSample {
    double time = 0;
    double x = 0;
    double y = 0;
};

// A snowman the fox may visit: the snowman, its bottom ball and where the fox stands for it.
struct VisitorTarget {
    Snowman snowman;
    Snowball ball;
    double standX = 0;
};

// The deepest 200-pt stretch of a pile's snow: its middle, the span it lies in and the pile.
struct SelfBuildSpot {
    double x = 0;
    double minX = 0;
    double maxX = 0;
    Pile* pile = nullptr;
};

// The so-close moment of a slingshot shot at the bells.
struct SoCloseMoment {
    double x = 0;
    double y = 0;
    double time = 0;
};

// The outcome of the user's add-tree command.
struct TreeAddResult {
    enum class Kind : int { added, tooMany, noRoom };
    Kind kind = Kind::noRoom;
    std::uint32_t id = 0; // the new tree, when added

    static TreeAddResult added(std::uint32_t treeID) { return { Kind::added, treeID }; }
    static TreeAddResult tooMany() { return { Kind::tooMany, 0 }; }
    static TreeAddResult noRoom() { return { Kind::noRoom, 0 }; }
    bool operator==(const TreeAddResult&) const = default;
};

// A place for a tree: the pile, the trunk's x and whether it stands behind the Dock.
struct TreeSpot {
    Pile* pile = nullptr;
    double x = 0;
    bool behindDock = false;
};

// The whole platform-free world of one screen, stepped in fixed 1/60-s steps.
// Points with the origin at the top-left and y down, seconds, points per second. Ids are uint32.
// Everything moving is held by value and referred to by id; piles are shared with the visible-pile list
// and their snow with the application's SnowStore. Single-threaded.
class Simulation final {
public:
    static constexpr double fixedStep = EngineInfo::fixedStep;
    static constexpr double longestFrame = 0.1;
    static constexpr int baseParticleLimit = 1500;
    static constexpr double windowPileBaseCap = 30;
    static constexpr double referenceWidth = 1470;
    static constexpr double referenceHeight = 956;
    static constexpr double referenceArea = 1405320; // 1470 × 956
    static constexpr double heavyGustiness = 1.3;
    static constexpr double blizzardFallFactor = 1.4;
    static constexpr double clearMeltRate = 3; // pt/s of window snow melting under keepWindowsClear
    static constexpr double leastGrabDepth = 3;
    static constexpr std::size_t maxBalls = 33;

    Simulation(int particleLimit, int particleStorage, std::shared_ptr<Effect> effect,
        std::shared_ptr<SnowStore> snowStore, double width, double height, double topInset);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // The per-layer storage the application gives a screen: 3000 × areaScale, rounded up.
    static int particleStorageFor(double width, double height);

    // ---- Clock and screen
    double time = 0;
    double accumulator = 0;
    double width = 0;
    double height = 0;
    double topInset = 0;

    // ---- Falling snow
    ParticleLayers layers;
    std::shared_ptr<Effect> effect; // settable; replacing it changes nothing else
    std::shared_ptr<WindowMask> windowMask;

    // ---- Weather settings
    double windSlider = 0.12; // −1...1, negative blows left
    double amount = 0.7;
    double spawnScale = 1;
    double speed = 1;
    bool isSnowing = true;
    bool keepWindowsClear = false;
    bool snowPlayMelts = false;
    bool heavySnow = false;
    bool blizzard = false;
    bool reduceMotion = false;
    double cornerInset = 8;
    double cornerRadius = 18;
    double flingSpeed = 360;
    double flingRange = 600;
    double flingPeriod = 0.1;
    bool bottomDrift = true;
    double bottomDriftMelt = 0.03; // pt/s
    double ploughSpeed = 50;
    double ploughReach = 12;
    double pushMinSpeed = 15;

    // Settings whose writing does work.
    double maxPileHeight() const { return maxPileHeight_; }
    void setMaxPileHeight(double value);
    double bottomDriftMaxHeight() const { return bottomDriftMaxHeight_; }
    void setBottomDriftMaxHeight(double value);
    bool piling() const { return piling_; }
    void setPiling(bool value);
    bool residentFox() const { return residentFox_; }
    void setResidentFox(bool value);
    SecondsRange santaDelaySeconds() const { return santaDelaySeconds_; }
    void setSantaDelaySeconds(SecondsRange value);
    int particleLimit() const { return layers.cap; }
    void setParticleLimit(int value);

    // ---- Weather state
    double wind = 0;
    double blizzardSurge = 0;
    double fogLevel = 0;
    double fogDrift = 0;

    // ---- Pointer
    double pointerX = 0;
    double pointerY = 0;
    bool hasPointer = false;
    double pointerVX = 0;
    double pointerVY = 0;
    std::array<PointerSample, 16> pointerHistory {};
    int pointerHistoryNext = 0;
    int pointerHistoryCount = 0;
    double pointerClock = 0;
    double trackDistance = 0;

    // ---- Windows and piles
    std::map<std::uint32_t, std::shared_ptr<Pile>> piles; // window piles and the Dock's, by ascending id
    std::shared_ptr<Pile> ground;
    std::vector<std::shared_ptr<Pile>> visiblePiles;
    std::vector<PileHitBox> hitBoxes;
    std::shared_ptr<SnowStore> snowStore;
    std::vector<WindowRect> lastWindows;
    std::optional<WindowRect> dockBox;
    std::vector<LightEdge> lightEdges;
    double lastForget = 0;
    int pollIndex = 0;
    int lastSeenCount = 0;
    std::vector<std::uint32_t> lastWindowIDs; // kept sorted: a set without per-poll allocation
    std::vector<std::uint32_t> windowIDs;
    std::vector<Span> cutNext;

    // ---- Owned weathers, created with the world and never replaced; include a weather's header to use it
    Fireworks& fireworks();
    const Fireworks& fireworks() const;
    Rain& rain();
    const Rain& rain() const;
    Sakura& sakura();
    const Sakura& sakura() const;
    Leaves& leaves();
    const Leaves& leaves() const;
    Fireflies& fireflies();
    const Fireflies& fireflies() const;
    Starfall& starfall();
    const Starfall& starfall() const;
    Aurora& aurora();
    const Aurora& aurora() const;
    // What each weather reads of this world for one fixed step, as the step builds it.
    FireworksInputs fireworksInputs() const;
    RainInputs rainInputs() const;
    FoliageInputs foliageInputs() const; // the sakura's and the leaves'
    FirefliesInputs firefliesInputs() const;
    StarfallInputs starfallInputs() const;
    // Window hooks: resting petals and leaves follow, fly off or drop with their piles.
    void followPilesWithFoliage();
    void flingFoliage(const Pile& pile, double share, double vx, double vy);
    void dropFoliage(const Pile& pile);

    // ---- Snow toys
    std::vector<Snowball> balls;
    std::optional<std::uint32_t> heldBallID;
    std::uint32_t nextBallID = 1;
    std::vector<Splat> splats;
    std::vector<Snowman> snowmen;
    std::vector<SnowmanArrival> arrivals;
    std::optional<SnowballFight> fight;
    std::vector<FightBall> fightBalls;
    double nextFightCheck = 20;
    std::optional<std::uint32_t> heldSnowmanID;
    Vec2 heldSnowmanOffset;
    std::uint32_t nextSnowmanID = 1;
    int snowmenCompleted = 0;
    bool santaHats = false;
    std::vector<SnowmanProp> snowmanProps;
    std::vector<SnowChunk> snowChunks;
    std::optional<Plough> plough;
    std::optional<Slingshot> slingshot;
    std::vector<Vec2> slingshotArc;
    bool slingshotAllowed = true;
    int slingshotShots = 0;
    std::vector<SavedSnowman> unplacedSnowmen;

    // ---- The fox visitor and self-building snowmen
    bool selfBuildSnowmen = true;
    double selfBuildIdleSeconds = 600;
    double selfBuildChance = 0.4;
    std::optional<double> visitorDelaySeconds = 300;
    std::optional<Visitor> visitor;
    std::optional<SelfBuildRun> selfBuild;
    double lastPlayTime = 0;
    double nextSnowPlayCheck = 0;
    double nextFoxTreeVisit = 0;
    std::vector<TreeCascade> treeCascades;
    std::vector<FallingBauble> fallingBaubles;
    std::vector<FoxHeart> foxHearts;

    // ---- Trees, bells, Santa and the wish star
    std::vector<ChristmasTree> trees;
    std::uint32_t nextTreeID = 1;
    std::optional<std::uint32_t> heldTreeID;
    Vec2 heldTreeOffset;
    std::optional<FallingStar> fallingStar;
    std::vector<TreeSplash> treeSplashes;
    double nextTreeFitCheck = 0;
    // New trees' seeds and decoration shuffles; tests set a seeded one.
    TreeRandom treeRandom = TreeRandom::system();
    // Saved trees beyond the three a screen holds: kept so that the next save writes them again.
    std::vector<SavedTree> unplacedTrees;
    std::optional<JingleBells> bells;
    std::optional<Vec2> bellsAnchor;
    bool bellsEnabled = false;
    bool bellsDecoration = false;
    std::optional<BellVictory> victory;
    std::vector<FallingBell> fallingBells;
    std::vector<GoldSparkle> goldSparkles;
    std::vector<Confetti> confetti;
    bool bellsWin = true;
    bool bellsBlocked = false;
    GiftKind nextGiftKind = GiftKind::letter;
    bool bellsHintPending = false;
    std::optional<double> bellsHintAt;
    int victories = 0;
    std::optional<SoCloseMoment> soClose;
    int soCloseShot = -1;
    int shotsSinceBellsCame = 0;
    std::optional<WishStar> wishStar;
    int wishesCaught = 0;
    bool wishCornerStar = false;
    int visitGiftsDropped = 0;
    std::optional<SantaFlight> santa;
    std::optional<SantaGift> gift;
    bool santaVisits = false;
    bool santaBringsGift = false;
    std::optional<double> nextSantaAt;
    int giftsDropped = 0;
    int giftsOpened = 0;

    // ---- The clock
    // Adds the frame's time (cut to 0..0.1 s) and runs the fixed steps it holds; returns how many.
    int advance(double dt);
    // Runs trunc(seconds × 60) steps at once without touching the accumulator. seconds: finite, >= 0.
    void prewarm(double seconds);
    // The part of the accumulator not yet stepped, in [0, 1/60].
    double pendingTime() const;
    // One fixed step of the whole world; only advance and prewarm call it.
    void step();

    // ---- Screen and particles
    void resize(double newWidth, double newHeight, double newTopInset);
    template <typename Body> decltype(auto) withParticles(Depth depth, Body&& body) const
    {
        return std::forward<Body>(body)(std::span<const Particle>(layers[depth].particles));
    }
    void clearParticles() { layers.removeAll(); }
    bool hasNoParticles() const { return layers.count() == 0; }
    void updateWindowMask(std::span<const WindowMask::Rect> windows);

    // ---- Derived scales
    static double heightScaleFor(double height);
    static double windowPileCapFor(double height);
    static double densityScaleFor(double width);
    static double areaScaleFor(double width, double height);
    double heightScale() const { return heightScaleFor(height); }
    double windowPileCap() const { return windowPileCapFor(height); }
    double densityScale() const { return densityScaleFor(width); }
    double areaScale() const { return areaScaleFor(width, height); }
    double pileClearance() const { return 1.5 * maxPileHeight_; }

    // ---- Window sync
    // Applies one poll: builder has just been built from the same front-to-back windows.
    void syncWindows(const SurfaceBuilder& builder, std::span<const WindowRect> windows,
        std::optional<double> pollTime, bool dragging, std::span<const std::uint32_t> fullScreenIDs);
    void layoutGround(std::span<const WindowRect> windows);
    // Decides for every visible window pile whether this world or another screen's settles snow on it.
    void settleSharedPiles();

    // ---- Pile queries
    // The piles as the falling snow and the weathers see them in this step.
    PileView pileView() const;
    // The pile and column a particle moving from prevY to y at x reaches in this step: the highest crossed.
    std::optional<PileHit> pileAt(double x, double y, double prevY);
    // The grabbable snow (at least 3 points deep) under a point.
    std::optional<PileHit> snowAt(double x, double y);
    // The ground for its id, else the window's or the Dock's pile.
    Pile* pile(std::uint32_t id);
    // Removes a pile; a window's snow goes back to the store (parked with keep, else forgotten).
    void removePile(std::uint32_t id, bool keep);

    // ---- Pointer, grab zones and clearing
    void updatePointer(double x, double y, bool gone, double dt);
    void pointerLeft();
    void forEachGrabZone(const std::function<void(double minX, double maxX, double minY, double maxY)>& body);
    void fillPiles();
    void pushSnow(int direction, double x, double y, double dt);
    // Empties every pile and the ground, then resets the snow play resting on them.
    void clearPiles();

    // ---- Snowballs in the hand
    void recordPointer(double x, double y);
    Vec2 throwVelocity() const;
    std::optional<std::size_t> snowballAt(double x, double y) const;
    bool pickUpSnowball(double x, double y);
    bool scoopSnowball(double x, double y);
    void dragHeld(double x, double y, double dt);
    std::optional<PileSurface> pileUnderBall(double x, double y, double radius);
    std::optional<Vec2> dockPushOut(const Snowball& ball, bool sidewaysOnly);
    bool pushSnowballs(Snowball& ball, bool sideways, Vec2 previous, double dt);
    void releaseSnowball();
    void throwSnowman(Snowman snowman, double vx, double vy);
    void meltSurplusSnowball(std::span<const std::uint32_t> keep);
    void touchSnowman(std::uint32_t ballID);
    bool isInSnowman(std::uint32_t ballID) const;
    void releaseStacked(std::uint32_t ballID);
    std::optional<HandedBall> handOffHeldSnowball();
    bool receiveHeldSnowball(double radius, double spin, double x, double y);
    Snowball* findBall(std::uint32_t id);
    const Snowball* findBall(std::uint32_t id) const;
    std::optional<std::size_t> ballIndex(std::uint32_t id) const;
    Snowman* findSnowman(std::uint32_t id);

    // ---- Snowball flight, collisions and landing
    BallLanding landSnowball(Snowball& ball, double previousBottom);
    void settleSnowball(Snowball& ball, double dt, double friction);
    void collideRollingBalls(Snowball& ball, Pile& pile);
    std::optional<Snowman> snowmanHit(const Snowball& ball, Vec2 previous) const;
    void knockSnowball(std::size_t index, const Snowball& hitter, Vec2 previous);
    std::optional<std::uint32_t> stackSurfaceID(const Snowball& ball) const;
    bool isStackedOn(const Snowball& ball, std::uint32_t id) const;
    bool isBehindWindow(const Snowball& ball, std::uint32_t surfaceID) const;

    // ---- Snowmen
    void tickSnowmanTimers(double dt);
    void hopSnowman(std::uint32_t snowmanID);
    void startleSnowmen(double x, double y);
    Snowman::Mood snowmanMood(const Snowman& snowman) const;
    // Raise of the first and the second arm, in degrees.
    Vec2 snowmanArms(const Snowman& snowman) const;
    std::uint32_t addSnowman(std::uint32_t bottomID, std::uint32_t middleID, std::uint32_t topID,
        bool selfBuilt, bool counted, double x);
    void smashSnowman(Snowman snowman, double dx, double amount);
    // Lays amount (pt²) of snow over the pile's columns within radius of x, most at x.
    void spreadSnow(Pile& pile, double amount, double x, double radius);
    void stepArrivals(double dt);
    void stepFight(double dt);
    void stepFightBalls(double dt);

    // ---- Summoned snowmen, fights and saved snowmen
    // Sends up to three snowmen walking in along the ground to free spots; returns how many set out.
    int summonSnowmen();
    // Stopping x positions for count snowmen of the given radii walking in from one edge.
    std::vector<double> planArrivalSpots(bool fromLeft, int count, std::span<const double> radii) const;
    // Whether a ball of radius may stand on the ground at x: on the snow, clear of balls, walks and the fox.
    bool groundSpotFree(double x, double radius) const;
    bool canFight(const Snowman& snowman) const;
    std::vector<SavedSnowman> savedSnowmen() const;
    std::optional<SavedSnowman> savedSnowman(const Snowman& snowman) const;
    // Puts saved snowmen back; those that found no place are kept in unplacedSnowmen. Returns how many stand.
    int restoreSnowmen(std::span<const SavedSnowman> saved);
    // Appends bottom (its id taken here) and a middle and a top ball stacked on it; returns the bottom's id.
    std::uint32_t addSnowmanBalls(Snowball bottom, double middleRadius, double topRadius);

    // ---- Splats
    std::optional<WindowRect> splatWindow(double x, double y) const;
    void splatSnowball(const Snowball& ball, const WindowRect& window);

    // ---- Snow chunks, props and the slingshot as the snowballs call them
    void burstSnowChunks(const Snowball& ball, double x, double y, double pushX, double pushY);
    bool knockSnowmanProp(const Snowball& ball, Vec2 previous);
    bool loadSlingshot(std::size_t ballIndex);

    // ---- Snow toys
    void stepSnowballs(double dt);
    void stepSnowmen(double dt);
    void stepSnowmanLife(double dt);
    void stepSlingshot(double dt);
    void stepSnowChunks(double dt);
    void stepSnowmanProps(double dt);
    void stepPlough(double dt);
    void stepSplats(double dt);
    void clearSnowToys();
    void snowballsFollowPiles();
    void splatsFollowWindows();
    void shakeSnowmen(Pile& pile);
    void flingSnowballs(Pile& pile);
    void meltSnowballsOnWindow(std::uint32_t windowID);

    // ---- The plough
    // Sends the plough in from the right edge (sending the fox off and ending a self-build first);
    // false while one is out.
    bool startPlough();
    // Clears the pile's columns whose centres lie between a and b into the plough's load.
    void ploughScrape(Pile& pile, Plough& plough, double a, double b);
    // Moves the pile's loose balls that the heap in front of the blade has reached to its front; all: also
    // those behind the plough (it has just landed on them).
    void ploughPushBalls(Pile& pile, const Plough& plough, bool all);
    // Now and then spills a little snow off the top of the heap.
    void ploughSpill(const Plough& plough, double dt);

    // ---- The slingshot
    enum class SlingshotPart : int { frame, pouch };
    // Brings a slingshot out of the Dock's or the ground's snow at x (none: beside the Dock, else at a fifth
    // of the width), replacing any; false when the slingshot is not allowed.
    bool placeSlingshot(std::optional<double> x);
    void removeSlingshot();
    std::optional<SlingshotPart> slingshotPart(double x, double y) const;
    // Loads an empty pouch with a ball scooped from the snow under the slingshot.
    bool grabSlingshotPouch();
    void grabSlingshot(double x, double y);
    void carrySlingshot(double x, double y);
    void dropSlingshot();
    // Pulls the pouch toward the pointer (at most 120 points) and predicts the shot's arc.
    bool pullSlingshot(double x, double y);
    // Lets go: fires the loaded ball when pulled at least 15 points, else only cancels the pull.
    bool releaseSlingshot();
    void cancelSlingshotPull();
    void predictSlingshotArc();

    // ---- Tree placement
    TreeAddResult addTree();
    // Moves a tree standing on the Dock behind it or back in front.
    void setTreeBehindDock(std::uint32_t id, bool behind);
    // The first free place for a tree of this height: the ground, then behind the Dock, then on it.
    std::optional<TreeSpot> findTreeSpot(std::optional<std::uint32_t> except, double treeHeight);
    // Stands the tree on the pile at x; its y follows at the next keepTreeOnPile.
    void settleTree(std::size_t index, Pile& pile, bool behindDock, double x);
    // Adds a new tree standing at the spot, born now; returns its index.
    std::size_t standNewTree(ChristmasTree tree, const TreeSpot& spot);
    // Keeps a standing tree on its pile's snow as the window moves; starts its fall when the pile is gone.
    void keepTreeOnPile(std::size_t index);
    // Moves a standing tree to the nearest valid x, or another spot, when its place stopped being valid.
    void refitTree(std::size_t index);
    void fallTree(std::size_t index, double dt);
    void stepTrees(double dt);
    std::optional<std::size_t> treeIndex(std::uint32_t id) const;

    // ---- Tree play
    bool treesEnabled() const { return !snowPlayMelts; }
    // The front-most standing, visible tree under the point that no window covers there.
    std::optional<std::size_t> treeAt(double x, double y) const;
    bool pickUpTree(std::uint32_t id, double x, double y);
    void dragHeldTree(double x, double y);
    void dropHeldTree();
    void splashTree(std::size_t treeIndex, const Snowball& ball, double x, double y);
    void shakeTreeSnow(std::size_t treeIndex, int flakes);
    // Every argument may be left out; a topper given as none removes the topper.
    void editTree(std::uint32_t id, std::optional<ChristmasTree::Size> size, std::optional<double> treeHeight,
        std::optional<std::optional<ChristmasTree::Topper>> topper,
        std::optional<ChristmasTree::Ornaments> ornaments);
    void shuffleTreeDecorations(std::uint32_t id);
    void removeTree(std::uint32_t id);
    void knockStarToward(std::uint32_t treeID, double x, double y);
    void stepFallingStar(double dt);
    void putCarriedStarBack(Visitor& fox);
    // A tree for a fox errand: the newest standing, visible tree on the ground with a star.
    std::optional<ChristmasTree> treeForFox(bool ignoringDelay) const;
    // The drawing order key: the ground layer last (Int max), else the tree's window's place in lastWindows.
    int treeWindowOrder(const ChristmasTree& tree) const;
    // Every window (and the Dock) drawn in front of the tree and overlapping it.
    void forEachWindowInFront(
        const ChristmasTree& tree, const std::function<void(const WindowRect&)>& body) const;
    bool dockCoversTree(const ChristmasTree& tree) const;

    // ---- Saved trees
    // One record per tree, in order, then the saved trees that found no place at the last restore.
    std::vector<SavedTree> savedTrees() const;
    // Puts saved trees back, at most three standing; returns how many.
    int restoreTrees(std::span<const SavedTree> saved);

    // ---- Bells, Santa and the wish star
    void stepSanta(double dt);
    void stepBells(double dt);
    void stepWishStar(double dt);
    void stepBellVictory(double dt);
    bool ballHitsBells(Snowball& ball, Vec2 previous);
    void ballBrushesBells(Snowball& ball);
    // The gold-sparkle pool shared by the bells, the victory, the sleigh, the wish star and falling baubles.
    // A ring of count new sparkles around (x, y), each with an extra 60 pt/s upward.
    void burstGoldSparkles(int count, double x, double y, double burstSpeed);
    // Adds one; a full pool (160) first loses its first element.
    void addGoldSparkle(const GoldSparkle& sparkle);
    // Moves and ages the pool by one step; a sparkle whose life ends in the step goes without moving.
    void stepGoldSparkles(double dt);

    // ---- Jingle bells
    // Whether the bells should hang now: enabled, anchored, allowed, not blocked, no victory running, and
    // either the slingshot is out or the bells hang as a decoration.
    bool bellsWanted() const;
    // The anchor plus (tieX, 28); the zero point without bells or anchor or for an index out of range.
    Vec2 bellTiePoint(int index) const;
    // The tie point plus the ribbon let out by extend at the bell's angle; the zero point as above.
    Vec2 bellCenter(int index) const;
    // Whether a pointer position is on a bell, a ribbon or the bow.
    bool bellsHit(Vec2 point) const;
    // A click on the bells: they swing away from it with a few sparkles.
    void ringBells(double x, double y);
    void swingBells(double push);
    // Begins a victory on bell index (a bow hit counts as 1) when winning is on and none runs.
    void startBellVictory(int index, const Snowball& ball, Vec2 hitPoint);

    // ---- The bell victory
    void dropBells();
    void burstConfetti();
    void stepFallingBells(double dt);
    void stepConfetti(double dt);
    // A victory runs, its visit is in the air or a falling bell remains.
    bool victoryUnderway() const;
    // Ends everything at once (the machine woke); true when it placed or released a gift.
    bool finishVictoryNow();

    // ---- Santa's flights
    // The user's command: false (and nothing changes) while a flight is out or snow play melts.
    bool sendSanta();
    void startSantaFlight(bool sent);
    // The y the sleigh keeps: 54 pt above the Dock's or the ground's highest snow, never nearer the top
    // than the team's height below the menu-bar band.
    double santaCruiseY() const;
    void stepSantaFlight(double dt);
    void startWishCatch(const WishStar& star);
    void stepWishCatch(SantaFlight& flight, double dt);
    void santaSparkleTrail(const SantaFlight& flight, double dt);

    // ---- Santa's visit after a victory
    void sendSantaVisit();
    void stepSantaVisit(SantaFlight& flight, double dt);
    // Lets the visit's parachute gift go; false, placing nothing, while an unopened gift is out.
    bool dropVisitGift(const SantaFlight& flight);
    // One step of a parachute descent; the pile it landed on and the bottom y there, or none.
    std::optional<PileSurface> stepParachuteGift(SantaGift& gift, double dt);

    // ---- Santa's gifts
    static constexpr double giftOpeningSeconds = 2.6;
    static constexpr double giftOpenSeconds = 60;
    static constexpr double giftFadeSeconds = 0.6;
    static constexpr double giftHalfWidth = 35;
    // A free spot on the Dock's snow or the ground where a gift may land, or none.
    std::optional<GiftSpot> giftSpot();
    // Whether a gift of halfWidth at (x, top) on that surface keeps clear of trees and snowballs.
    bool giftSpotClear(std::uint32_t surfaceID, double x, double top, double halfWidth) const;
    // The highest snow top under a gift's footprint at x on the pile; none where the pile has none at x.
    std::optional<double> giftFootprintTop(const Pile& pile, double x) const;
    void stepGift(double dt);
    // A closed box still waiting from last time; false when nothing was placed (a gift is out or no spot).
    bool placeWaitingGift();
    // A wish-reply scroll; false when nothing was placed (an unopened gift is out or no spot).
    bool placeWishScroll();
    bool giftHit(double x, double y) const;
    // Opens the resting, visible gift; the caller hit-tests first.
    bool openGift();
    void fadeOpenGift();

    // ---- The wish star
    void launchWishStar(double x, double y);
    // The height the star rises to.
    double wishStarTopY() const;
    bool pointerOnCornerStar() const;
    static Vec2 cornerStarCenter(Vec2 anchor);

    // ---- The fox visitor and self-building snowmen
    // The snow play of one step: the self-build run, the fox, its hearts and the 5-second checks.
    void snowPlay(double dt);
    void checkVisitor();
    void keepResidentFox();
    // The send-fox command: true when a fox comes or changes its plans.
    bool sendFox();
    void residentFoxChanged();
    // Presses a track into the ground snow at x: depth off its column, half of it off each neighbour.
    void stampTrack(double x, double depth);
    void sendVisitorAway(Visitor& fox, bool keepDirection);
    std::optional<VisitorTarget> pickVisitorTarget(bool force);
    void startVisitor(const Snowman& snowman, const Snowball& ball, bool sent, double standX);
    void startTreeErrand(const ChristmasTree& tree, Visitor::TreeErrand errand, bool sent, bool ownRounds);
    std::optional<double> visitorNextGoal();
    std::optional<double> groundSpotBeside(const Snowball& ball) const;
    bool groundRoomAt(double side, double x, double reach) const;
    void stepVisitor(double dt);
    void visitorArrived(Visitor& fox);
    // The fox moves step points in its direction on the screen bottom, leaving a print every 14 pt.
    void foxWalkStep(Visitor& fox, double step);
    void foxFlick(Visitor& fox, const Snowman& snowman);
    void visitorFlickLanded(const FightBall& ball);

    // ---- The fox, the pointer and snowballs
    bool foxHit(double px, double py) const;
    void petFox(double px, double py);
    void endFoxPet();
    void stepPetted(Visitor& fox, double dt);
    void spawnFoxHeart(const Visitor& fox);
    void stepFoxHearts(double dt);
    void visitorWatchPointer(Visitor& fox, double dt);
    bool ballHitsFox(const Snowball& ball, Vec2 previous) const;
    void foxHitByBall(const Snowball& ball);
    void stepHitBySnow(Visitor& fox, double dt);
    bool hasDockPile() const;
    // The Dock left this screen: its snow falls, its trees come forward, its balls drop.
    void releaseDockPile();
    static Pile* pileEntry(std::uint32_t id, const std::map<std::uint32_t, std::shared_ptr<Pile>>& table);
    std::optional<Vec2> deepSnowSpot(double minDepth) const;
    std::optional<Vec2> handBallSpot() const;
    std::optional<Vec2> foxSpot() const;

    // ---- Self-building snowmen
    void maybeStartSelfBuild();
    void stepSelfBuild(double dt);
    void cancelSelfBuild();
    std::optional<SelfBuildSpot> selfBuildSpot();
    std::optional<SelfBuildSpot> bestSelfBuildSpot(Pile& pile) const;

    // ---- The fox's tree errands, tree snow cascades and falling baubles
    void foxTreeVisit();
    void stepTreeErrand(Visitor& fox, double dt);
    bool treeErrandStillValid(const Visitor& fox, const ChristmasTree& tree) const;
    bool foxReachesStar(const ChristmasTree& tree) const;
    bool hasVisibleBauble(const ChristmasTree& tree) const;
    void jumpBackDown(Visitor& fox);
    void walkOffWithStar(Visitor& fox);
    // Whether the Dock hides a decoration at this screen point.
    bool dockHides(double px, double py) const;
    void foxShakesTree(std::size_t treeIndex);
    void knockBaublesOff(std::size_t treeIndex);
    void stepTreeCascades(double dt);
    void cascadeTreeSnow(std::size_t treeIndex, double share);

private:
    void dumpPloughLoad(Plough& plough, double x0);
    Pile* presentDockPile();
    // The highest snow top near x on the pile; none where the pile has no snow surface at x.
    std::optional<double> slingshotSnowTop(const Pile& pile, double x) const;
    // The foot's y on a pile for a snow top: 7 points down in it, never below the pile's edge.
    double slingshotFootY(const Pile& pile, double top) const;
    void standSlingshot(Slingshot& sling, const Pile& pile, double top);
    // Follows the pile, falls, steps aside of the Dock and hides behind windows; false: the step ends.
    bool settleSlingshot(Slingshot& sling, double dt);
    bool slingshotCovered(const Slingshot& sling) const;
    // Appends a ball made by hand and holds it.
    void holdNewBall(double x, double y, double radius, double spin);
    bool flySnowball(Snowball& ball, double dt, double drag);
    bool sweepTrees(Snowball& ball, Vec2 previous);
    bool treeCovered(const ChristmasTree& tree, Vec2 point, double halfBox) const;
    template <typename Body>
    void visitWindowsInFront(const ChristmasTree& tree, double halfBox, Body&& body) const;
    bool treeSpotPasses(const Pile& pile, bool behindDock, double x, double treeHeight,
        std::optional<std::uint32_t> except, bool onGroundAlready) const;
    bool treeSpotBlocked(const Pile& pile, bool behindDock, double x, double treeHeight) const;
    double treeBaseY(const Pile& pile, bool behindDock) const;
    void landTree(std::size_t index, Pile& pile, double top);
    void followBallBelow(Snowball& ball, double dt, double stackFactor);
    bool meltIntoPile(Snowball& ball, double dt);
    double supportHeight(const Pile& pile, double x, double halfWidth, double fallback) const;
    void ploughThrough(double x0, double y0, double x, double y);
    EffectContext makeContext(double surge) const;
    void stepWeathers();
    void stepLayers(const EffectContext& context);
    void trimToCap(double dt);
    void meltWindowPiles(double dt);
    void meltGround();
    void releaseWindowPiles();
    // Santa's gift: where a gift crossing from oldY to newY at x meets the snow (or the screen's bottom),
    // a closed box set down above a spot, and the falling and resting steps.
    std::optional<PileSurface> giftLanding(double x, double oldY, double newY);
    void setDownBox(GiftSpot spot);
    void fallGift(double dt);
    void restGift(double dt);

    double maxPileHeight_ = 18;
    double bottomDriftMaxHeight_ = 22;
    bool piling_ = true;
    bool residentFox_ = false;
    SecondsRange santaDelaySeconds_ { 10800, 14400 };

    std::unique_ptr<WorldWeathers> weathers_;

    // Lets piles' snow name this world as its settler without ever dangling.
    std::shared_ptr<WorldHandle> handle_;
};

} // namespace kelvara
