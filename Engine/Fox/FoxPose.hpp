#pragma once

#include <string_view>

namespace kelvara {

// What the fox looks like: the rig trotting at a phase, the rig shaking, or one whole-body pose by name.
struct FoxArt {
    enum class Kind : int { trot, pose, shake };

    // The pose names the fox's looks use; the first is the drawer's fallback.
    struct PoseName {
        static constexpr std::string_view sit = "sit";
        static constexpr std::string_view sleep = "sleep";
        static constexpr std::string_view happy = "happy";
        static constexpr std::string_view pounce = "pounce";
        static constexpr std::string_view startled = "startled";
        static constexpr std::string_view run = "run";
        static constexpr std::string_view sniff = "sniff";
        static constexpr std::string_view crouch = "crouch";
        static constexpr std::string_view star = "star";
        static constexpr std::string_view pet = "pet";
    };

    Kind kind = Kind::pose;
    double phase = 0; // trot: radians
    std::string_view name = PoseName::sit; // pose
    double t = 0; // shake: seconds into it
    double strength = 0; // shake: 0...1

    static FoxArt trot(double phase) { return { Kind::trot, phase, {}, 0, 0 }; }
    static FoxArt pose(std::string_view name) { return { Kind::pose, 0, name, 0, 0 }; }
    static FoxArt shake(double t, double strength) { return { Kind::shake, 0, {}, t, strength }; }

    bool operator==(const FoxArt& other) const
    {
        if (kind != other.kind)
            return false;
        switch (kind) {
        case Kind::trot:
            return phase == other.phase;
        case Kind::pose:
            return name == other.name;
        case Kind::shake:
            return t == other.t && strength == other.strength;
        }
        return false;
    }

    // Whether a change between the two needs no cross-fade: two equal poses, or two rig movements.
    bool sameLook(const FoxArt& other) const
    {
        if ((kind == Kind::pose) != (other.kind == Kind::pose))
            return false;
        return kind != Kind::pose || name == other.name;
    }
};

} // namespace kelvara
