// The generated content: which assets exist, in which archive, and the jobs that make them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/Image.h"
#include "tools/content/Mesh.h"

namespace content
{

enum class EProfile
{
    Full,
    Tiny
};

// One file to store in an archive, made on demand (jobs run on worker threads).
struct Job
{
    std::string name;
    std::function<std::vector<std::uint8_t>()> make;
};

// A texture before encoding, for the contact sheet.
struct TextureImage
{
    std::string name;
    CImage image;
};

// In archive order (the game's id order).
std::vector<Job> TextureJobs(EProfile profile);
std::vector<Job> MeshJobs(EProfile profile);
std::vector<Job> SoundJobs(EProfile profile);
std::vector<Job> MusicJobs(EProfile profile);

// A model before writing, with the texture the game draws it with, for the preview sheet.
struct Model
{
    std::string name;
    std::string skin;
    Mesh mesh;
    bool seenFromInside;
};
std::vector<Model> Models(EProfile profile);

// Every texture as an image, in archive order.
std::vector<TextureImage> TextureImages(EProfile profile);

} // namespace content
