#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"
namespace d3d8
{
std::unique_ptr<CRenderer> CreateGlRenderer()
{
    return std::make_unique<CRenderer>();
}
bool ProbeGlAdapter(testing::AdapterScript&)
{
    return false;
}
} // namespace d3d8
