// The OpenGL programs of the OpenGL backend: the ones that emulate the fixed-function pipeline the
// game uses, one for each variant of its switches, and one that presents the frame through the
// gamma ramp.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace d3d8
{
// Vertex attribute locations of the fixed-function program.
enum GlAttribute : GLuint
{
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeDiffuse = 2,
    kAttributeSpecular = 3,
    kAttributeTexcoord = 4,
};

// Compiles and links a program; 0 (with the log on stderr) when it fails.
GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource);

// What one fixed-function program is built for: stage 0's operations and arguments
// (Direct3D's values; an operation the program does not know passes the diffuse colour on), the
// fog switch and the alpha test.
struct ProgramVariant
{
    bool textured = false;
    int colorOp = 0, colorArg1 = 0, colorArg2 = 0;
    int alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    bool fog = false;
    bool alphaTest = false;
    int alphaFunc = 0;
    // The vertex program's switches.
    bool pretransformed = false;
    bool lighting = false;
    bool normalizeNormals = false;
    bool specularEnable = false;
    bool diffuseFromVertex = false;
    bool ambientFromVertex = false;
    bool rangeFog = false;

    // The variants the program tells apart, one number each.
    std::uint64_t Key() const;
};
// The sources of the fixed-function vertex and fragment programs for that variant.
std::string FixedFunctionVertexSource(const ProgramVariant& variant);
std::string FixedFunctionFragmentSource(const ProgramVariant& variant);

// The bodies of the fixed-function programs, after the definitions of a variant.
extern const char* const kFixedFunctionVertexShader;
extern const char* const kFixedFunctionFragmentShader;
extern const char* const kPresentVertexShader;
extern const char* const kPresentFragmentShader;
} // namespace d3d8
