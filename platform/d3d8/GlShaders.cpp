#include "platform/d3d8/GlShaders.h"

#include <cstdio>
#include <string>

namespace d3d8
{
namespace
{
GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "Direct3D stand-in: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0)
    {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, kAttributePosition, "inPosition");
        glBindAttribLocation(program, kAttributeNormal, "inNormal");
        glBindAttribLocation(program, kAttributeDiffuse, "inDiffuse");
        glBindAttribLocation(program, kAttributeSpecular, "inSpecular");
        glBindAttribLocation(program, kAttributeTexcoord, "inTexcoord");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            char log[2048];
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "Direct3D stand-in: program does not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

namespace
{
// The fragment program tells only these apart; any other value acts as the default.
int KnownOperation(int op)
{
    return op >= 2 && op <= 4 ? op : 0; // select arg 1, select arg 2, modulate; else the diffuse colour
}
int KnownArgument(int argument)
{
    return argument == 2 ? 2 : 0; // the texture; else the diffuse colour
}
int KnownComparison(int function)
{
    return function >= 1 && function <= 7 ? function : 8; // never .. greater or equal; else always
}
} // namespace

std::uint64_t ProgramVariant::Key() const
{
    std::uint64_t key = textured ? 1u : 0u;
    for (int part : {KnownOperation(colorOp), KnownArgument(colorArg1), KnownArgument(colorArg2),
                     KnownOperation(alphaOp), KnownArgument(alphaArg1), KnownArgument(alphaArg2), fog ? 1 : 0,
                     alphaTest ? KnownComparison(alphaFunc) : 0})
        key = key * 16 + static_cast<std::uint64_t>(part);
    for (bool part : {pretransformed, lighting, normalizeNormals, specularEnable, diffuseFromVertex,
                      ambientFromVertex, rangeFog})
        key = key * 2 + (part ? 1u : 0u);
    return key;
}

namespace
{
std::string Flag(const char* name, bool value)
{
    return std::string("const bool ") + name + " = " + (value ? "true" : "false") + ";\n";
}
} // namespace

std::string FixedFunctionVertexSource(const ProgramVariant& v)
{
    return "#version 330 core\n" + Flag("pretransformed", v.pretransformed) + Flag("lighting", v.lighting) +
           Flag("normalizeNormals", v.normalizeNormals) + Flag("specularEnable", v.specularEnable) +
           Flag("diffuseFromVertex", v.diffuseFromVertex) + Flag("ambientFromVertex", v.ambientFromVertex) +
           Flag("fog", v.fog) + Flag("rangeFog", v.rangeFog) + kFixedFunctionVertexShader;
}

std::string FixedFunctionFragmentSource(const ProgramVariant& v)
{
    auto constant = [](const char* type, const char* name, int value)
    { return std::string("const ") + type + " " + name + " = " + std::to_string(value) + ";\n"; };
    auto flag = [](const char* name, bool value)
    { return std::string("const bool ") + name + " = " + (value ? "true" : "false") + ";\n"; };
    return "#version 330 core\n" + flag("textured", v.textured) +
           constant("int", "colorOp", KnownOperation(v.colorOp)) +
           constant("int", "colorArg1", KnownArgument(v.colorArg1)) +
           constant("int", "colorArg2", KnownArgument(v.colorArg2)) +
           constant("int", "alphaOp", KnownOperation(v.alphaOp)) +
           constant("int", "alphaArg1", KnownArgument(v.alphaArg1)) +
           constant("int", "alphaArg2", KnownArgument(v.alphaArg2)) + flag("fog", v.fog) +
           flag("alphaTest", v.alphaTest) + constant("int", "alphaFunc", KnownComparison(v.alphaFunc)) +
           kFixedFunctionFragmentShader;
}

// Transform, lighting and fog per vertex, as Direct3D 8 does them:
// - matrices are Direct3D's row-vector matrices uploaded as stored, so M * v here is v * M there;
// - lighting happens in camera space, with lights already transformed there; the normal is
//   transformed by the upper 3x3 of world x view and only normalised when asked, so a uniformly
//   scaled mesh shades darker as its normals shrink; the viewer is non-local (straight down -z);
// - a point light contributes 1 / (a0 + a1 d + a2 d^2) of itself within its range, nothing beyond;
// - linear fog runs from fogStart to fogEnd over the camera-space depth, or over the distance
//   from the eye with range fog;
// - positions map onto pixels with Direct3D's pixel centres (at whole coordinates): the frame is
//   stored top row first, so y is flipped, and everything moves by pixelOffset, just under half a
//   pixel, so that edges at whole coordinates never sit exactly on a sample point;
// - pre-transformed vertices are screen pixels, unlit and unfogged.
// The switches (pre-transformed, lighting, normalising, specular, colour sources, fog, range fog)
// are constants defined before this text (see FixedFunctionVertexSource).
const char* const kFixedFunctionVertexShader = R"(
in vec4 inPosition;
in vec3 inNormal;
in vec4 inDiffuse;
in vec4 inSpecular;
in vec2 inTexcoord;

uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
uniform vec4 viewport;      // x, y, width, height in pixels
uniform float pixelOffset;

uniform vec4 globalAmbient;
uniform vec4 materialDiffuse;
uniform vec4 materialAmbient;
uniform vec4 materialSpecular;
uniform vec4 materialEmissive;
uniform float materialPower;

uniform int lightCount;
uniform int lightIsPoint[8];
uniform vec3 lightPosition[8];  // camera space; for directional lights the direction towards the light
uniform vec4 lightDiffuse[8];
uniform vec4 lightSpecular[8];
uniform vec4 lightAmbient[8];
uniform vec3 lightAttenuation[8];
uniform float lightRange[8];

uniform float fogStart;
uniform float fogEnd;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexcoord;
out float vFog;

void main()
{
    vTexcoord = inTexcoord;
    if (pretransformed)
    {
        float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
        vec2 pixel = inPosition.xy + vec2(pixelOffset);
        vec2 ndc = (pixel - viewport.xy) / viewport.zw * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (inPosition.z * 2.0 - 1.0) * w, w);
        vDiffuse = inDiffuse;
        vSpecular = specularEnable ? inSpecular : vec4(0.0);
        vFog = 1.0;
        return;
    }

    vec4 eye = view * (world * vec4(inPosition.xyz, 1.0));
    vec4 clip = projection * eye;
    clip.y = -clip.y;
    clip.xy += clip.w * vec2(pixelOffset) * 2.0 / viewport.zw;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;

    if (fog)
    {
        float d = rangeFog ? length(eye.xyz) : eye.z;
        vFog = fogEnd != fogStart ? clamp((fogEnd - d) / (fogEnd - fogStart), 0.0, 1.0) : 1.0;
    }
    else
        vFog = 1.0;

    if (!lighting)
    {
        vDiffuse = inDiffuse;
        vSpecular = specularEnable ? inSpecular : vec4(0.0);
        return;
    }

    vec4 md = diffuseFromVertex ? inDiffuse : materialDiffuse;
    vec4 ma = ambientFromVertex ? inDiffuse : materialAmbient;
    vec3 n = mat3(view) * (mat3(world) * inNormal);
    if (normalizeNormals && dot(n, n) > 0.0)
        n = normalize(n);
    vec3 ambient = globalAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < lightCount; ++i)
    {
        vec3 toLight;
        float attenuation = 1.0;
        if (lightIsPoint[i] != 0)
        {
            toLight = lightPosition[i] - eye.xyz;
            float d = length(toLight);
            if (d > lightRange[i])
                continue;
            toLight = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);
            float a = lightAttenuation[i].x + lightAttenuation[i].y * d + lightAttenuation[i].z * d * d;
            attenuation = a > 0.0 ? 1.0 / a : 1.0;
        }
        else
            toLight = lightPosition[i];
        ambient += lightAmbient[i].rgb * attenuation;
        float nl = dot(n, toLight);
        if (nl > 0.0)
        {
            diffuse += lightDiffuse[i].rgb * nl * attenuation;
            if (specularEnable)
            {
                vec3 h = normalize(toLight + vec3(0.0, 0.0, -1.0));
                float nh = max(dot(n, h), 0.0);
                specular += lightSpecular[i].rgb * (materialPower > 0.0 ? pow(nh, materialPower) : 1.0) * attenuation;
            }
        }
    }
    vec3 color = materialEmissive.rgb + ma.rgb * ambient + md.rgb * diffuse;
    vDiffuse = vec4(clamp(color, 0.0, 1.0), md.a);
    vSpecular = vec4(clamp(materialSpecular.rgb * specular, 0.0, 1.0), 0.0);
}
)";

// Texture stage 0 (stage 1 is off in every state the game uses), specular, fog and the alpha test.
// Stage arguments: 0 diffuse, 1 current (the diffuse colour at stage 0), 2 texture. Operations:
// 1 disable, 2 select arg 1, 3 select arg 2, 4 modulate. Without a texture the texture reads as white.
// The stage, the fog switch and the alpha test are constants defined before this text (see
// FixedFunctionFragmentSource), one program for each combination in use: a software rasteriser
// runs every branch of a switch on a uniform for every pixel.
const char* const kFixedFunctionFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexcoord;
in float vFog;

uniform sampler2D image;
uniform int alphaRef;       // 0..255
uniform vec3 fogColor;

out vec4 fragment;

vec4 Argument(int which, vec4 texel)
{
    return which == 2 ? texel : vDiffuse;
}

vec4 Combine(int op, vec4 a, vec4 b)
{
    if (op == 2)
        return a;
    if (op == 3)
        return b;
    if (op == 4)
        return a * b;
    return vDiffuse;
}

bool Passes(int value)
{
    switch (alphaFunc)
    {
    case 1: return false;
    case 2: return value < alphaRef;
    case 3: return value == alphaRef;
    case 4: return value <= alphaRef;
    case 5: return value > alphaRef;
    case 6: return value != alphaRef;
    case 7: return value >= alphaRef;
    }
    return true;
}

void main()
{
    vec4 texel = textured ? texture(image, vTexcoord) : vec4(1.0);
    vec4 color = Combine(colorOp, Argument(colorArg1, texel), Argument(colorArg2, texel));
    vec4 alpha = Combine(alphaOp, Argument(alphaArg1, texel), Argument(alphaArg2, texel));
    vec4 result = vec4(color.rgb, alpha.a);
    result.rgb = min(result.rgb + vSpecular.rgb, vec3(1.0));
    if (fog)
        result.rgb = mix(fogColor, result.rgb, vFog);
    if (alphaTest && !Passes(int(result.a * 255.0 + 0.5)))
        discard;
    fragment = result;
}
)";

// One triangle covering the viewport; the frame is stored top row first.
const char* const kPresentVertexShader = R"(#version 330 core
out vec2 vTexcoord;
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vTexcoord = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel's 8-bit level looks up its row of the 256x3 gamma ramp.
const char* const kPresentFragmentShader = R"(#version 330 core
in vec2 vTexcoord;
uniform sampler2D frame;
uniform sampler2D ramp;
out vec4 fragment;
void main()
{
    ivec3 level = ivec3(texture(frame, vTexcoord).rgb * 255.0 + 0.5);
    fragment = vec4(texelFetch(ramp, ivec2(level.r, 0), 0).r,
                    texelFetch(ramp, ivec2(level.g, 1), 0).r,
                    texelFetch(ramp, ivec2(level.b, 2), 0).r,
                    1.0);
}
)";
} // namespace d3d8
