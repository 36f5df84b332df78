// The ten models. Craft are lofted along z with the nose at -z; each is sized to the file radius
// that its in-game scale turns into the radius its role needs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content/Content.h"
#include "tools/content/Mesh.h"
#include "tools/content/Random.h"

namespace content
{
namespace
{

constexpr double kPi = std::numbers::pi;

double Bump(double t, double centre, double width)
{
    const double d = (t - centre) / width;
    return std::exp(-d * d);
}

// 0 below 0, 1 above 1, smooth between.
double Smooth01(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Fuselage taper: 0 at the nose, rising to 1 and easing off toward the tail.
double Taper(double t, double noseSharpness)
{
    return std::pow(std::sin(std::min(t, 0.999) * kPi * 0.5 + 0.02), noseSharpness);
}

struct Detail
{
    int rings, sides, sphereLevels, globeSlices, globeStacks, latheStations;
};

Detail DetailFor(EProfile profile)
{
    if (profile == EProfile::Tiny)
        return {5, 8, 1, 10, 6, 5};
    return {12, 24, 2, 28, 16, 16};
}

// The player's fighter: a long nose, a canopy, swept wings at the rear, a tall tail fin and a
// broad engine block.
Mesh PlayerFighter(const Detail& d)
{
    return Loft(10.0, d.rings, d.sides,
                [](double t, double theta)
                {
                    const double c = std::cos(theta), s = std::sin(theta);
                    const double body = 0.55 + 0.45 * Taper(t, 0.9) + 0.35 * Bump(t, 0.85, 0.12);
                    const double canopy = s > 0 ? 0.55 * Bump(t, 0.36, 0.1) * std::pow(s, 4.0) : 0.0;
                    const double wing = 3.4 * Smooth01((t - 0.4) / 0.45) * (1.0 - 0.2 * t);
                    const double fin = s > 0 ? 1.7 * Smooth01((t - 0.62) / 0.3) : 0.0;
                    const double x = c * (body * Taper(t, 0.9) + wing * std::pow(std::fabs(c), 10.0));
                    const double y =
                        s * (body * 0.75 * Taper(t, 0.9) + fin * std::pow(std::fabs(s), 12.0)) + canopy;
                    return std::array<double, 2>{x, y};
                });
}

// The allied fighter: short and blunt, four wings in an X.
Mesh AlliedFighter(const Detail& d)
{
    return Loft(8.0, d.rings, d.sides,
                [](double t, double theta)
                {
                    const double body = 0.9 * Taper(t, 0.6);
                    const double wing = 2.6 * Bump(t, 0.7, 0.22);
                    const double x = std::fabs(std::cos(2.0 * (theta - kPi / 4)));
                    const double r = body + wing * std::pow(x, 10.0);
                    return std::array<double, 2>{std::cos(theta) * r, std::sin(theta) * r * 0.8};
                });
}

// The allied striker: a heavy, wide delta with engine pods on both flanks.
Mesh AlliedStriker(const Detail& d)
{
    return Loft(
        9.0, d.rings, d.sides,
        [](double t, double theta)
        {
            const double body = 1.1 * Taper(t, 0.5);
            const double delta = 2.8 * std::min(1.0, t * 1.3);
            const double pods = 1.0 * Bump(t, 0.75, 0.2);
            const double c = std::cos(theta), s = std::sin(theta);
            const double w = body + delta * std::pow(std::fabs(c), 4.0) + pods * std::pow(std::fabs(c), 2.0);
            return std::array<double, 2>{c * w, s * (body * 0.6 + pods * 0.8 * std::pow(std::fabs(c), 2.0))};
        });
}

// The alien artillery craft: a long cannon barrel ahead of a bulbous hull with three fins.
Mesh JyinArtillery(const Detail& d)
{
    return Loft(9.0, d.rings, d.sides,
                [](double t, double theta)
                {
                    const double barrel = 0.35 + 0.15 * Bump(t, 0.12, 0.05);
                    const double hull = 1.9 * Bump(t, 0.68, 0.2) + 0.6 * Smooth01((t - 0.3) / 0.3);
                    const double fins =
                        1.2 * std::pow(std::fabs(std::cos(1.5 * theta + kPi / 2)), 12.0) * Bump(t, 0.7, 0.18);
                    const double r = std::max(barrel, hull) + fins;
                    return std::array<double, 2>{std::cos(theta) * r, std::sin(theta) * r};
                });
}

// The alien spiny craft: a ball with spikes on every side.
Mesh JyinSpiny(const Detail& d)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    const Vec3 spikes[] = {{0, 1, g},  {0, -1, g},  {0, 1, -g}, {0, -1, -g}, {1, g, 0},  {-1, g, 0},
                           {1, -g, 0}, {-1, -g, 0}, {g, 0, 1},  {-g, 0, 1},  {g, 0, -1}, {-g, 0, -1}};
    return Sphere(d.sphereLevels,
                  [&spikes](Vec3 dir)
                  {
                      double r = 1.0;
                      for (Vec3 s : spikes)
                          r += 1.3 * std::pow(std::max(0.0, Dot(dir, Normalised(s))), 24.0);
                      return r;
                  });
}

// The alien scout: a flat crescent wing with a dome, horns reaching forward.
Mesh JyinScout(const Detail& d)
{
    return Loft(7.0, d.rings, d.sides,
                [](double t, double theta)
                {
                    const double span = 3.2 * std::pow(std::sin(t * kPi), 0.5) * (0.55 + 0.45 * t);
                    const double c = std::cos(theta), s = std::sin(theta);
                    const double dome = s > 0 ? 1.3 * Bump(t, 0.5, 0.18) : 0.0;
                    const double thick = 0.3 * std::sin(t * kPi) + dome * std::pow(s, 6.0);
                    return std::array<double, 2>{c * (0.3 + span), s * (0.1 + thick)};
                });
}

// The docking station: a spindle with a wide ring and a hub, studded around its rim.
Mesh DockingStation(const Detail& d)
{
    return Lathe(
        d.latheStations, d.sides,
        [](double s)
        {
            const double y = -4.0 + 8.0 * s;
            const double spindle = 0.6 + 0.3 * std::sin(s * kPi);
            const double ring = 3.4 * Bump(s, 0.5, 0.07);
            const double hub = 1.2 * Bump(s, 0.32, 0.08) + 0.9 * Bump(s, 0.72, 0.06);
            return std::array<double, 2>{(spindle + ring + hub) * std::pow(std::sin(s * kPi), 0.3), y};
        },
        [](double s, double phi)
        { return 1.0 + 0.12 * Bump(s, 0.5, 0.08) * std::pow(std::cos(4.0 * phi), 8.0); });
}

// A rock: a sphere dented and bulged by layered 3D noise.
Mesh Rock(const Detail& d, std::uint32_t seed, double roughness)
{
    return Sphere(d.sphereLevels,
                  [seed, roughness](Vec3 p)
                  {
                      double n = 0, amp = 1, freq = 1.2, total = 0;
                      for (int o = 0; o < 4; ++o)
                      {
                          n += amp * ValueNoise3(p.x * freq + 11, p.y * freq + 23, p.z * freq + 37, seed + o);
                          total += amp;
                          amp *= 0.5;
                          freq *= 2.1;
                      }
                      return 1.0 + roughness * (n / total - 0.5) + 0.15 * p.y * p.x;
                  });
}

struct ModelRecipe
{
    const char* name;
    const char* skin; // the texture the game draws it with
    double radius;
    XMaterial material;
    std::function<Mesh(const Detail&)> build;
    bool inward;
};

std::vector<ModelRecipe> ModelRecipes()
{
    const XMaterial grey{0.8f, 0.8f, 0.8f, 20.0f};
    const XMaterial stone{0.6f, 0.55f, 0.5f, 2.0f};
    return {
        {"BKSky_BC.x",
         "Sky06.tga",
         500.0,
         {1, 1, 1, 0},
         [](const Detail& d) { return GlobeSphere(d.globeSlices, d.globeStacks); },
         true},
        {"Dorirerezaz12_BC.x", "Player.tga", 5.0, grey, PlayerFighter, false},
        {"BigRock04_BC.x", "Rock03.bmp", 5.0, stone, [](const Detail& d) { return Rock(d, 4u, 0.9); }, false},
        {"rock05_BC.x", "Rock03.bmp", 8.0, stone, [](const Detail& d) { return Rock(d, 5u, 1.1); }, false},
        {"JyinArtillery06_BC.x", "pat13b.bmp", 5.0, grey, JyinArtillery, false},
        {"JyinSpiny_BC.x", "pat13b.bmp", 5.0, grey, JyinSpiny, false},
        {"JyinScout_BC.x", "pat13b.bmp", 5.0, grey, JyinScout, false},
        {"DockingPoint_BC.x", "NewDockingPoint.tga", 5.0, grey, DockingStation, false},
        {"ZezizirevStriker13_BC.x", "ZeziZirevStriker.tga", 5.0, grey, AlliedStriker, false},
        {"NewTerranFighter05_BC.x", "MSFighter.tga", 5.0, grey, AlliedFighter, false},
    };
}

} // namespace

std::vector<Job> MeshJobs(EProfile profile)
{
    std::vector<Job> jobs;
    for (const ModelRecipe& recipe : ModelRecipes())
    {
        const Detail d = DetailFor(profile);
        jobs.push_back(Job{recipe.name, [recipe, d]
                           {
                               Mesh m = recipe.build(d);
                               Finish(m, recipe.radius, recipe.inward);
                               const std::string name = recipe.name;
                               return WriteXFile(m, name.substr(0, name.find('.')), recipe.material);
                           }});
    }
    return jobs;
}

std::vector<Model> Models(EProfile profile)
{
    std::vector<Model> models;
    for (const ModelRecipe& recipe : ModelRecipes())
    {
        Mesh m = recipe.build(DetailFor(profile));
        Finish(m, recipe.radius, recipe.inward);
        models.push_back({recipe.name, recipe.skin, std::move(m), recipe.inward});
    }
    return models;
}

} // namespace content
