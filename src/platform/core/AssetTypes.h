#pragma once

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace ms {

struct SoundDesign;
struct MusicDesign;

// An image for the HUD: a PNG file under data/, or a generated shape in a colour.
class Sprite : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Sprite;
    explicit Sprite(std::string name) : Asset(kAssetKind, std::move(name)) {}
    std::string file;                 // relative to data/, empty for a generated sprite
    std::string shape = "rect";       // generated: "rect", "circle", "roundrect", "ring", "arrow"
    Color color{1, 1, 1, 1};
    int width = 64, height = 64;
};

// A sound: a WAV file under data/, a generated tone, a synthesised design or a piece of music.
class AudioClip : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Sound;
    explicit AudioClip(std::string name) : Asset(kAssetKind, std::move(name)) {}
    std::string file;                 // relative to data/, empty for a generated sound
    std::string synth = "beep";       // generated: "beep", "noise", "explosion", "step", "shot", "chirp"
    float length = 0.3f;              // seconds
    float pitch = 440.0f;             // Hz, for generated sounds
    std::shared_ptr<const SoundDesign> design;  // set: synthesised from it, `length` its length
    std::shared_ptr<const MusicDesign> music;   // set: a piece for the music bus
};

// A building front made at load: a wall with a grid of windows, laid by world position so each
// window is one bay wide and one storey tall on any building. Some windows are lit; at night they
// give off the scene's window light. Two patterns lie on the mesh's own UVs instead: "glow" is
// plain wall colour that glows all over (lamp glass), "stripes" is eight bars of frame colour
// across the wall colour, each `windowWidth` of its cell wide (zebra crossings).
class FacadeTexture : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Texture;
    explicit FacadeTexture(std::string name) : Asset(kAssetKind, std::move(name)) {}
    std::string pattern = "concrete";  // "brick", "concrete", "glass", "glow", "stripes"
    Color wall{0.7f, 0.68f, 0.64f, 1};
    Color window{0.28f, 0.36f, 0.45f, 1};
    Color frame{0.88f, 0.86f, 0.80f, 1};
    float bayWidth = 3.0f;      // metres between window centres along the wall
    float floorHeight = 3.2f;   // metres per storey
    float windowWidth = 0.55f;  // share of the bay the window takes
    float windowHeight = 0.55f; // share of the storey
    float litRatio = 0.3f;      // share of windows lit at night
    int seed = 1;               // which windows are lit
};

// A surface look for meshes.
class Material : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Material;
    explicit Material(std::string name) : Asset(kAssetKind, std::move(name)) {}
    Color baseColor{0.8f, 0.8f, 0.8f, 1};
    Color emissive{0, 0, 0, 1};
    float specular = 0;     // strength of the sun's highlight, 0..1
    float shininess = 32;   // its tightness: higher is a smaller, sharper spot
    std::string texture;              // relative to data/, optional
    const FacadeTexture* facade = nullptr;  // a made texture instead of a file, optional
};

}  // namespace ms
