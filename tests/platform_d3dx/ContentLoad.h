// Loading every texture and mesh of a generated content folder the way the game does: textures with
// full chains, meshes cloned to position-normal-texture, optimised, validated and made progressive.
#pragma once

#include "platform/d3dx/d3dx8.h"

#include <string>
#include <vector>

namespace d3dxtest
{

struct CLoadResult
{
    std::string name;
    HRESULT result = E_FAIL;
    DWORD width = 0, height = 0, levels = 0;                   // textures
    DWORD vertices = 0, faces = 0, materials = 0, minimum = 0; // meshes (vertices: the progressive maximum)
};

std::vector<CLoadResult> LoadAllTextures(IDirect3DDevice8* device, const std::string& folder);
std::vector<CLoadResult> LoadAllMeshes(IDirect3DDevice8* device, const std::string& folder);

} // namespace d3dxtest
