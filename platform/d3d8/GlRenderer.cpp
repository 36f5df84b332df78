// The OpenGL backend: an OpenGL 3.3 core context on the game's SDL window. The frame is drawn
// into a framebuffer object the size of the back buffer (stored top row first, like Direct3D's
// surfaces); Present draws it to the window through the gamma ramp, scaled and letterboxed.
#include "platform/d3d8/GlShaders.h"
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"
#include "platform/win32/sdl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace d3d8
{
namespace
{
// Just under half a pixel: see the vertex shader.
constexpr float kPixelOffset = 0.5f - 1.0f / 64.0f;

// Asks for a double-buffered 3.3 core context. The attributes are global to SDL and are read when
// a window or context is created, so Start and Probe call this just before they create theirs.
void SetGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// A value outside the enum falls through to GL_POINTS, so the draw call still gets a valid mode.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

// Values without a case give GL_ONE. As the frame's colour texture is GL_RGB8, D3DBLEND_DESTALPHA
// acts as one and D3DBLEND_INVDESTALPHA as zero.
GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA; // the frame has no alpha channel: it reads as one
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// D3DCMP_ALWAYS has no case of its own: it takes the final return, as does an unknown value.
GLenum CompareFunction(DWORD function)
{
    switch (function)
    {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    }
    return GL_ALWAYS;
}

// Repeating is the fall-through, so D3DTADDRESS_WRAP and modes without a case here end up there.
GLint AddressMode(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

// internalFormat is how GL stores the texels; format and type are how it reads the ones handed to
// it.
struct TexelFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

// The _REV types count channels from the lowest bits up, so GL_BGRA with
// GL_UNSIGNED_INT_8_8_8_8_REV reads 0xAARRGGBB. Formats with an unused X part get an RGB internal
// format, which drops those bits and makes alpha sample as one. A format without a case is read as
// 32 bits per texel.
TexelFormat TexelFormatOf(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5:
        // Red sits in the top bits here, which is GL's own order for this type, so nothing is
        // reversed.
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A1R5G5B5:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

// v * M for a Direct3D row vector (w = 1) and for a direction (w = 0).
D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}
// Leaves out the translation row, since moving the camera must not change a direction.
D3DVECTOR TransformDirection(const D3DVECTOR& v, const D3DMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

// Unpacks alpha, red, green, blue from the top byte down: 0x80FF4000 gives red 1.0, green 0.251,
// blue 0 and alpha 0.502.
void Color(GLint location, D3DCOLOR c)
{
    glUniform4f(location, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                (c >> 24) / 255.0f);
}

void Color(GLint location, const D3DCOLORVALUE& c)
{
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Uniform locations of the fixed-function program.
struct Uniforms
{
    GLint world, view, projection, viewport, pixelOffset;
    GLint globalAmbient;
    GLint materialDiffuse, materialAmbient, materialSpecular, materialEmissive, materialPower;
    GLint lightCount, lightIsPoint, lightPosition, lightDiffuse, lightSpecular, lightAmbient,
        lightAttenuation, lightRange;
    GLint fogStart, fogEnd, fogColor;
    GLint image, alphaRef;

    // A name the program does not use gives -1, which the glUniform calls ignore. ApplyState can
    // therefore set the same uniforms for each variant, whatever its shader leaves out.
    void Find(GLuint program)
    {
        auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
        world = at("world");
        view = at("view");
        projection = at("projection");
        viewport = at("viewport");
        pixelOffset = at("pixelOffset");
        globalAmbient = at("globalAmbient");
        materialDiffuse = at("materialDiffuse");
        materialAmbient = at("materialAmbient");
        materialSpecular = at("materialSpecular");
        materialEmissive = at("materialEmissive");
        materialPower = at("materialPower");
        lightCount = at("lightCount");
        lightIsPoint = at("lightIsPoint");
        lightPosition = at("lightPosition");
        lightDiffuse = at("lightDiffuse");
        lightSpecular = at("lightSpecular");
        lightAmbient = at("lightAmbient");
        lightAttenuation = at("lightAttenuation");
        lightRange = at("lightRange");
        fogStart = at("fogStart");
        fogEnd = at("fogEnd");
        fogColor = at("fogColor");
        image = at("image");
        alphaRef = at("alphaRef");
    }
};

// Needs a current context, since epoxy asks that one. Core OpenGL has the feature from 4.6; before
// that it takes one of two extensions, which share their enum values.
bool HasAnisotropy()
{
    return epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
           epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
}

// Draws a device's calls with one GL context. Start must succeed first: it creates the context and
// objects, and Configure makes the frame. Draw then binds a texture, applies the state and points
// the attributes, skipping what the cache fields at the end say GL already has. Code that changes
// GL behind those fields must update them or clear stateValid_. Between calls frame_, vao_ and
// sampler_ stay bound and texture unit 0 stays active.
class CGlRenderer final : public CRenderer
{
public:
    // Also cleans up after a Start that failed part way: GL ignores names that are still zero, and
    // the context, listener and window are each tested.
    ~CGlRenderer() override
    {
        if (context_ != nullptr)
        {
            // GL names belong to a context; with another one current, the deletes would hit that
            // one's objects.
            Use();
            for (const auto& [key, program] : programs_)
                glDeleteProgram(program.name);
            glDeleteProgram(presentProgram_);
            glDeleteVertexArrays(1, &vao_);
            glDeleteVertexArrays(1, &presentVao_);
            glDeleteBuffers(1, &streamVertices_);
            glDeleteBuffers(1, &streamIndices_);
            glDeleteTextures(1, &rampTexture_);
            glDeleteSamplers(1, &sampler_);
            DestroyFrame();
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        // The listener captures this, so it has to go before the object does.
        if (listener_ != 0)
            win32::RemoveSdlEventListener(listener_);
        if (window_ != nullptr)
        {
            if (fullscreen_)
                SDL_SetWindowFullscreen(window_, 0);
            // Gives back the hold Start took with RetainSdlWindow. It comes last because deleting
            // the context and leaving fullscreen still need the window.
            win32::ReleaseSdlWindow(window_);
        }
    }

    // A failure returns at once and leaves what was made so far to the destructor. A window that
    // cannot be retained is an invalid call; a lack of OpenGL is reported as not available.
    HRESULT Start(HWND window, const D3DPRESENT_PARAMETERS& parameters) override
    {
        window_ = win32::RetainSdlWindow(window);
        if (window_ == nullptr)
            return D3DERR_INVALIDCALL;
        // The window's events, as the message loop takes them, say when it is minimised or loses
        // focus and when it is back.
        const Uint32 windowId = SDL_GetWindowID(window_);
        listener_ = win32::AddSdlEventListener(
            [this, windowId](const SDL_Event& event)
            {
                // Events of other windows must not mark this one as minimised or unfocused.
                if (event.type != SDL_WINDOWEVENT || event.window.windowID != windowId)
                    return;
                switch (event.window.event)
                {
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusLost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusLost_ = false;
                    break;
                default:
                    break;
                }
            });
        // SDL creates a context only on a window made with the OpenGL flag.
        if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL))
            return D3DERR_NOTAVAILABLE;
        SetGlAttributes();
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr)
        {
            std::fprintf(stderr, "Direct3D stand-in: no OpenGL 3.3 context: %s\n", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        Use();
        presentProgram_ = BuildGlProgram(kPresentVertexShader, kPresentFragmentShader);
        // Building the default variant here makes a shader failure show now and not at the first
        // draw. It also sets program_, which is made current again below.
        if (presentProgram_ == 0 || !UseProgramFor(ProgramVariant{}))
            return D3DERR_NOTAVAILABLE;
        anisotropy_ = HasAnisotropy();
        glGenVertexArrays(1, &vao_);
        glGenVertexArrays(1, &presentVao_);
        glGenBuffers(1, &streamVertices_);
        glGenBuffers(1, &streamIndices_);
        glGenSamplers(1, &sampler_);
        glGenTextures(1, &rampTexture_);
        glBindTexture(GL_TEXTURE_2D, rampTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Texture rows are packed without padding. A 16-bit level one texel wide has rows of 2
        // bytes, where GL's default alignment of 4 would step 4 bytes per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glUseProgram(presentProgram_);
        // Present puts the frame on unit 0 and the gamma ramp on unit 1. A program keeps its
        // uniform values, so setting them once is enough.
        glUniform1i(glGetUniformLocation(presentProgram_, "frame"), 0);
        glUniform1i(glGetUniformLocation(presentProgram_, "ramp"), 1);
        // Back to the program and vertex array that Draw expects; Configure binds the frame and
        // the sampler.
        glUseProgram(program_);
        glBindVertexArray(vao_);
        return Configure(parameters);
    }

    // Context, textures, buffers and programs all survive; Configure remakes the frame if its size
    // changed and clears it in either case.
    HRESULT Reset(const D3DPRESENT_PARAMETERS& parameters) override
    {
        Use();
        return Configure(parameters);
    }

    // Losing focus counts in fullscreen alone; a window on the desktop goes on drawing behind
    // others.
    bool WindowLost() override { return minimised_ || (fullscreen_ && focusLost_); }

    void CreateTexture(CTextureStore& texture) override
    {
        Use();
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.backendName = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // Limits GL to the levels that exist. Otherwise it expects a full chain, and a texture
        // with missing levels is incomplete under a mipmap filter. One level gives a maximum of 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.levels.size()) - 1);
        const TexelFormat f = TexelFormatOf(texture.format);
        for (std::size_t level = 0; level < texture.levels.size(); ++level)
        {
            const CTextureLevel& l = texture.levels[level];
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), f.internalFormat,
                         static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, f.format, f.type,
                         l.bytes.data());
        }
        // The texture stays bound on unit 0, so the cache has to say so.
        boundTexture_ = name;
    }

    // Sends the whole level again from its bytes in memory. The level's size and the format must
    // still be those CreateTexture made the storage with.
    void UploadTextureLevel(CTextureStore& texture, UINT level) override
    {
        Use();
        const TexelFormat f = TexelFormatOf(texture.format);
        const CTextureLevel& l = texture.levels[level];
        glBindTexture(GL_TEXTURE_2D, texture.backendName);
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                        static_cast<GLsizei>(l.height), f.format, f.type, l.bytes.data());
        boundTexture_ = texture.backendName;
    }

    void DestroyTexture(CTextureStore& texture) override
    {
        Use();
        const GLuint name = texture.backendName;
        glDeleteTextures(1, &name);
        // GL unbinds a deleted texture and may hand its name out again; a stale entry could make
        // BindTexture skip a bind that is needed.
        if (boundTexture_ == name)
            boundTexture_ = 0;
        texture.backendName = 0;
    }

    void CreateBuffer(CBufferStore& buffer) override
    {
        Use();
        GLuint name = 0;
        glGenBuffers(1, &name);
        buffer.backendName = name;
        // Index buffers are filled through this target too. It is not part of the vertex array,
        // whereas GL_ELEMENT_ARRAY_BUFFER is, and binding there would make boundIndices_ wrong.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes.size()), buffer.bytes.data(),
                     Usage(buffer));
    }

    // offset and size are in bytes and must lie within buffer.bytes. With discard they are not
    // used and the whole buffer is sent, because the new storage holds nothing yet. The GL name
    // stays the same, so attribute pointers into the buffer remain valid.
    void UploadBuffer(CBufferStore& buffer, UINT offset, UINT size, bool discard) override
    {
        Use();
        glBindBuffer(GL_ARRAY_BUFFER, buffer.backendName);
        // A discarding lock orphans the old storage, so the driver need not wait for draws that
        // still read it.
        if (discard)
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes.size()), buffer.bytes.data(),
                         Usage(buffer));
        else
            glBufferSubData(GL_ARRAY_BUFFER, offset, size, buffer.bytes.data() + offset);
    }

    void DestroyBuffer(CBufferStore& buffer) override
    {
        Use();
        const GLuint name = buffer.backendName;
        glDeleteBuffers(1, &name);
        // GL may give the name to a new buffer. If the cached layout matched it, BindLayout would
        // skip setting pointers that no longer refer to a buffer.
        if (layout_.buffer == name)
            layout_ = {};
        if (boundIndices_ == name)
            boundIndices_ = 0;
        buffer.backendName = 0;
    }

    void Clear(DWORD flags, D3DCOLOR color, float z, const DeviceState& state) override
    {
        Use();
        // A clear covers the viewport and writes whatever the write masks say.
        const D3DVIEWPORT8& v = state.viewport;
        // glClear ignores the viewport but obeys the scissor box. The box needs no flip in y
        // because the frame keeps its top row first.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                  static_cast<GLsizei>(v.Height));
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET)
        {
            glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                         (color & 0xFF) / 255.0f, 1.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER)
        {
            // glClear obeys the depth mask, which the last draw may have turned off.
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        // The depth mask may now differ from applied_, so the next draw has to set its state in
        // full.
        stateValid_ = false;
    }

    void Draw(const DrawRequest& request, const DeviceState& state) override
    {
        Use();
        // Comes before ApplyState, which reads textured_ to pick the program.
        BindTexture(request.texture);
        ApplyState(state);

        GLuint vertexBuffer;
        if (request.vertexBuffer != nullptr)
            vertexBuffer = request.vertexBuffer->backendName;
        else
        {
            // Vertices passed by pointer go through one shared buffer. glBufferData gives it new
            // storage, so data that earlier draws still read is not overwritten, and since the
            // name stays, BindLayout can skip when format and stride repeat.
            vertexBuffer = streamVertices_;
            glBindBuffer(GL_ARRAY_BUFFER, streamVertices_);
            glBufferData(GL_ARRAY_BUFFER, request.userVertexBytes, request.userVertices, GL_STREAM_DRAW);
        }
        BindLayout(vertexBuffer, request.fvf, request.stride);

        const GLenum mode = PrimitiveMode(request.type);
        // Counts vertices, or indices when indexed, not primitives.
        const auto count = static_cast<GLsizei>(request.elementCount);
        if (!request.indexed)
        {
            glDrawArrays(mode, static_cast<GLint>(request.startVertex), count);
            return;
        }
        const UINT indexSize = request.indices32 ? 4 : 2;
        const GLenum type = request.indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (request.indexBuffer != nullptr)
        {
            BindIndices(request.indexBuffer->backendName);
            // The pointer argument is a byte offset into the bound index buffer: startIndex 6 with
            // 16-bit indices gives 12. GL adds baseVertex to each index it reads.
            glDrawElementsBaseVertex(
                mode, count, type,
                reinterpret_cast<const void*>(std::uintptr_t{request.startIndex} * indexSize),
                static_cast<GLint>(request.baseVertex));
        }
        else
        {
            // Must come before glBufferData, which fills whichever buffer is bound as the index
            // buffer.
            BindIndices(streamIndices_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(request.elementCount) * indexSize,
                         request.userIndices, GL_STREAM_DRAW);
            // Null is offset 0, as the copied indices begin at the start of streamIndices_.
            glDrawElements(mode, count, type, nullptr);
        }
    }

    // Draws the frame to the window, swaps, then puts back the bindings Draw relies on. The frame
    // itself is read and not cleared, so its picture is still there for the next draws.
    HRESULT Present(const DeviceState& state) override
    {
        Use();
        const Uint64 start = SDL_GetPerformanceCounter();
        // The ramp is sent when it differs from the last one sent. rampValid_ covers the first
        // Present, where the zeroed uploadedRamp_ could equal a ramp of zeros.
        if (std::memcmp(&uploadedRamp_, &state.gammaRamp, sizeof uploadedRamp_) != 0 || !rampValid_)
        {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, rampTexture_);
            // The three tables of 256 words, for red, green and blue, become the three rows of one
            // 16-bit texture. It goes on unit 1 so that boundTexture_, which tracks unit 0, stays
            // true.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, &state.gammaRamp);
            glActiveTexture(GL_TEXTURE0);
            uploadedRamp_ = state.gammaRamp;
            rampValid_ = true;
        }
        int windowWidth = 0;
        int windowHeight = 0;
        // The size in pixels, which on a high-density display can be larger than the window size
        // SDL reports.
        SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // These are left over from the last draw and would otherwise affect drawing to the window.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, windowWidth, windowHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Scaled to fit, centred, black bars where the shapes differ.
        const double scale =
            std::min(static_cast<double>(windowWidth) / width_, static_cast<double>(windowHeight) / height_);
        // An 800 by 600 frame in a 1920 by 1080 window has scales 2.4 and 1.8. The smaller gives
        // 1440 by 1080, placed at x 240, with a bar of 240 pixels on each side.
        const int w = static_cast<int>(width_ * scale);
        const int h = static_cast<int>(height_ * scale);
        glViewport((windowWidth - w) / 2, (windowHeight - h) / 2, w, h);
        glUseProgram(presentProgram_);
        glBindVertexArray(presentVao_);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, rampTexture_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, frameColor_);
        // With no sampler object bound, the frame texture's own linear filter and clamped edges
        // apply. sampler_ holds whatever the last draw asked for.
        glBindSampler(0, 0);
        // A core context needs a vertex array bound even here, where no attribute is enabled and
        // the corners do not come from a buffer.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // Read before the swap, after which the back buffer's contents are undefined. The window's
        // rows run bottom up, hence the flip.
        if (TheControls().capturePresents)
            ReadPixels(0, static_cast<UINT>(windowWidth), static_cast<UINT>(windowHeight), true, presented_);
        SDL_GL_SwapWindow(window_);
        Controls& controls = TheControls();
        // Waits until GL has finished, so that the time added below covers the drawing itself and
        // not just the queuing of it.
        if (controls.finishPresents)
            glFinish();
        // Adds up from one Present to the next. The span includes a wait for the display in the
        // swap, and the capture if one was made.
        controls.presentSeconds += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                                   static_cast<double>(SDL_GetPerformanceFrequency());

        // Draw takes the framebuffer, vertex array and sampler as given, and changes the program
        // just when the variant changes.
        glBindFramebuffer(GL_FRAMEBUFFER, frame_);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glBindSampler(0, sampler_);
        // Unit 0 now holds the frame. Without this note BindTexture could take the earlier texture
        // as still bound and skip it.
        boundTexture_ = frameColor_;
        // Viewport, depth test, blending and culling were changed above.
        stateValid_ = false;
        return D3D_OK;
    }

    bool ReadBackBuffer(testing::Image& image) override
    {
        Use();
        ReadPixels(frame_, width_, height_, false, image);
        return true;
    }

    // Gives the copy made by the last Present that ran with capturePresents on, or false if there
    // is none. Later presents without capture leave the old copy in place.
    bool ReadPresented(testing::Image& image) override
    {
        image = presented_;
        return !image.pixels.empty();
    }

private:
    // Comes before the GL calls of the public methods, as Probe or another renderer may have made
    // its own context current. The test avoids a needless switch.
    void Use()
    {
        if (SDL_GL_GetCurrentContext() != context_)
            SDL_GL_MakeCurrent(window_, context_);
    }

    // A hint to the driver about where to keep the storage; it does not limit how the buffer may
    // be used.
    static GLenum Usage(const CBufferStore& buffer)
    {
        return (buffer.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    }

    // Shared by Start and Reset. On success the frame is bound and cleared, and the next draw sets
    // its state in full.
    HRESULT Configure(const D3DPRESENT_PARAMETERS& parameters)
    {
        const bool fullscreen = !parameters.Windowed;
        if (fullscreen != fullscreen_)
        {
            // Keeps the desktop's display mode instead of switching to the back buffer's size;
            // Present scales the frame to fit. A Reset that keeps the mode does not touch the
            // window.
            SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            fullscreen_ = fullscreen;
        }
        // Waits for the display in fullscreen with D3DPRESENT_INTERVAL_ONE; other settings, and
        // windowed mode, swap at once.
        SDL_GL_SetSwapInterval(
            fullscreen && parameters.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
        // A frame of the right size is kept. frame_ is 0 on the first call, so Start gets a new
        // one whatever the size.
        if (frame_ == 0 || width_ != parameters.BackBufferWidth || height_ != parameters.BackBufferHeight)
        {
            DestroyFrame();
            width_ = parameters.BackBufferWidth;
            height_ = parameters.BackBufferHeight;
            glGenTextures(1, &frameColor_);
            glBindTexture(GL_TEXTURE_2D, frameColor_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, static_cast<GLsizei>(width_),
                         static_cast<GLsizei>(height_), 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
            // Used by Present when it scales the frame. Draws sample through sampler_, which
            // overrides a texture's own settings.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glGenRenderbuffers(1, &frameDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width_),
                                  static_cast<GLsizei>(height_));
            glGenFramebuffers(1, &frame_);
            glBindFramebuffer(GL_FRAMEBUFFER, frame_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor_, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                return D3DERR_NOTAVAILABLE;
            // The new frame texture was bound on unit 0 above, and an old one noted here has been
            // deleted.
            boundTexture_ = frameColor_;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, frame_);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        // The last draw may have left depth writes off, which would keep the clear from reaching
        // the depth buffer.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindSampler(0, sampler_);
        stateValid_ = false;
        return D3D_OK;
    }

    // Can run before a frame exists, since GL ignores name 0. The names return to zero so that
    // Configure and a second call do not take them for live objects.
    void DestroyFrame()
    {
        glDeleteFramebuffers(1, &frame_);
        glDeleteTextures(1, &frameColor_);
        glDeleteRenderbuffers(1, &frameDepth_);
        frame_ = frameColor_ = frameDepth_ = 0;
    }

    // Fills the image with 0xAARRGGBB pixels, top row first. bottomUp says that GL's row 0 is the
    // lowest row, as in the window; frame_ has the top row there. frame_ is left as the read
    // framebuffer.
    void ReadPixels(GLuint framebuffer, UINT width, UINT height, bool bottomUp, testing::Image& image)
    {
        image.width = width;
        image.height = height;
        image.pixels.assign(std::size_t{width} * height, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_);
        // Swaps rows from both ends toward the middle. With height 5 that is 0 and 4, then 1 and
        // 3, while row 2 stays.
        if (bottomUp)
            for (UINT y = 0; y < height / 2; ++y)
                std::swap_ranges(image.pixels.begin() + std::ptrdiff_t{y} * width,
                                 image.pixels.begin() + std::ptrdiff_t{y + 1} * width,
                                 image.pixels.begin() + std::ptrdiff_t{height - 1 - y} * width);
        // Makes the pixels opaque, whatever alpha the framebuffer gave.
        for (std::uint32_t& pixel : image.pixels)
            pixel |= 0xFF000000u;
    }

    // Binds the draw's texture; whether there is one is part of the program's variant (ApplyState).
    void BindTexture(const CTextureStore* texture)
    {
        const GLuint name = texture != nullptr ? texture->backendName : 0;
        // Without a texture the old one stays bound; textured_ becomes false and the program
        // variant follows from that.
        if (name != 0 && name != boundTexture_)
        {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture_ = name;
        }
        textured_ = name != 0;
    }

    // Makes the fixed-function program of the variant current, building it on its first use;
    // false when it does not build.
    bool UseProgramFor(const ProgramVariant& variant)
    {
        const std::uint64_t key = variant.Key();
        // Built programs stay in the map until the destructor, so a variant is compiled once
        // however often draws switch to it.
        auto found = programs_.find(key);
        if (found == programs_.end())
        {
            const std::string vertex = FixedFunctionVertexSource(variant);
            const std::string fragment = FixedFunctionFragmentSource(variant);
            const GLuint name = BuildGlProgram(vertex.c_str(), fragment.c_str());
            if (name == 0)
                return false;
            FixedFunctionProgram program{name, {}};
            program.uniforms.Find(name);
            // glUniform1i acts on the current program, so this one must be current first. Unit 0
            // is where BindTexture binds, and the program keeps the value.
            glUseProgram(name);
            glUniform1i(program.uniforms.image, 0);
            found = programs_.emplace(key, program).first;
        }
        glUseProgram(found->second.name);
        // program_, uniforms_ and programKey_ change together: ApplyState compares the key and
        // then writes through the locations.
        program_ = found->second.name;
        uniforms_ = found->second.uniforms;
        programKey_ = key;
        return true;
    }

    // Picks out the parts of the state that shape the shader source; ApplyState sends the rest as
    // uniforms or GL state. Of the texture stages, stage 0 alone is read.
    static ProgramVariant VariantOf(const DeviceState& state, bool textured)
    {
        const DWORD* rs = state.renderStates;
        const DWORD* ts = state.stageStates[0];
        ProgramVariant v;
        v.textured = textured;
        v.colorOp = static_cast<int>(ts[D3DTSS_COLOROP]);
        v.colorArg1 = static_cast<int>(ts[D3DTSS_COLORARG1]);
        v.colorArg2 = static_cast<int>(ts[D3DTSS_COLORARG2]);
        v.alphaOp = static_cast<int>(ts[D3DTSS_ALPHAOP]);
        v.alphaArg1 = static_cast<int>(ts[D3DTSS_ALPHAARG1]);
        v.alphaArg2 = static_cast<int>(ts[D3DTSS_ALPHAARG2]);
        // Linear mode set for either vertex or table fog turns fog on; with neither linear there
        // is none.
        v.fog = rs[D3DRS_FOGENABLE] &&
                (rs[D3DRS_FOGVERTEXMODE] == D3DFOG_LINEAR || rs[D3DRS_FOGTABLEMODE] == D3DFOG_LINEAR);
        v.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
        v.alphaFunc = static_cast<int>(rs[D3DRS_ALPHAFUNC]);
        // The position part of the format is a number and not a set of flags. D3DFVF_XYZB1 (0x006)
        // contains the bit of D3DFVF_XYZRHW (0x004), so the masked value is compared for equality.
        v.pretransformed = (state.vertexShader & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // Pretransformed vertices are not lit, whatever D3DRS_LIGHTING says.
        v.lighting = rs[D3DRS_LIGHTING] && !v.pretransformed;
        v.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
        v.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
        // A vertex colour can replace a material colour just when the vertex format has a diffuse
        // part.
        const bool colorVertex = rs[D3DRS_COLORVERTEX] && (state.vertexShader & D3DFVF_DIFFUSE) != 0;
        v.diffuseFromVertex = colorVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        v.ambientFromVertex = colorVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        v.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
        return v;
    }

    // The index binding belongs to vao_. It survives Present, which switches to presentVao_ and
    // back, so the cached name stays right.
    void BindIndices(GLuint name)
    {
        if (name != boundIndices_)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
            boundIndices_ = name;
        }
    }

    // Points the vertex attributes at the parts of the vertex format; parts it lacks read as
    // constants (white diffuse, no specular).
    void BindLayout(GLuint buffer, DWORD fvf, UINT stride)
    {
        // The pointers live in vao_ and hold until the buffer, format or stride changes.
        if (layout_.buffer == buffer && layout_.fvf == fvf && layout_.stride == stride)
            return;
        layout_ = {buffer, fvf, stride};
        const VertexLayout v = LayoutOf(fvf);
        // glVertexAttribPointer records the buffer bound at that moment, so the bind must come
        // first.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        auto attribute = [&](GLuint index, int offset, GLint size, GLenum type, GLboolean normalized)
        {
            if (offset < 0)
            {
                glDisableVertexAttribArray(index);
                return;
            }
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, type, normalized, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
        };
        // A pretransformed position carries rhw as its fourth float.
        attribute(kAttributePosition, v.position, v.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE);
        attribute(kAttributeNormal, v.normal, 3, GL_FLOAT, GL_FALSE);
        // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA given as the size puts red
        // first for the shader, and normalising turns 255 into 1.0.
        attribute(kAttributeDiffuse, v.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(kAttributeSpecular, v.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(kAttributeTexcoord, v.texcoord, 2, GL_FLOAT, GL_FALSE);
        // An attribute whose array is disabled reads these constants; an enabled array takes
        // precedence.
        glVertexAttrib3f(kAttributeNormal, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(kAttributeDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
        glVertexAttrib4f(kAttributeSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib2f(kAttributeTexcoord, 0.0f, 0.0f);
    }

    // Sets the uniforms and the GL pipeline state from the device state, when it differs from
    // the state of the previous draw.
    void ApplyState(const DeviceState& state)
    {
        const ProgramVariant variant = VariantOf(state, textured_);
        // Compared apart from the state because textured_ comes from the draw request and is not
        // in DeviceState.
        const bool sameProgram = variant.Key() == programKey_;
        // The byte comparison takes in the whole struct, with bindings and padding. A difference
        // in a part not used here costs a repeated update, while equal bytes mean equal state.
        if (stateValid_ && sameProgram && std::memcmp(&applied_, &state, sizeof state) == 0)
            return;
        // Uniform values belong to their program. One used earlier still holds the values of its
        // own last draw, so after a switch they are all set again below.
        if (!sameProgram && !UseProgramFor(variant))
            return;
        applied_ = state;
        stateValid_ = true;
        const DWORD* rs = state.renderStates;
        const DWORD* ts = state.stageStates[0];
        const Uniforms& u = uniforms_;

        const D3DVIEWPORT8& v = state.viewport;
        // The frame's top-row-first storage lets Direct3D's viewport pass to GL without turning y
        // over.
        glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                   static_cast<GLsizei>(v.Height));
        glDepthRange(v.MinZ, v.MaxZ);
        glUniform4f(u.viewport, static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
                    static_cast<float>(v.Height));
        glUniform1f(u.pixelOffset, kPixelOffset);

        // Not transposed: Direct3D's rows, written for row vectors, have the same layout in memory
        // as GL's columns for column vectors. In both the translation is at floats 12 to 14.
        glUniformMatrix4fv(u.world, 1, GL_FALSE, &state.transforms[D3DTS_WORLD].m[0][0]);
        glUniformMatrix4fv(u.view, 1, GL_FALSE, &state.transforms[D3DTS_VIEW].m[0][0]);
        glUniformMatrix4fv(u.projection, 1, GL_FALSE, &state.transforms[D3DTS_PROJECTION].m[0][0]);

        Color(u.globalAmbient, rs[D3DRS_AMBIENT]);
        Color(u.materialDiffuse, state.material.Diffuse);
        Color(u.materialAmbient, state.material.Ambient);
        Color(u.materialSpecular, state.material.Specular);
        Color(u.materialEmissive, state.material.Emissive);
        glUniform1f(u.materialPower, state.material.Power);

        // Enabled lights, moved into camera space.
        GLint isPoint[D3D8_MAX_LIGHTS];
        float position[D3D8_MAX_LIGHTS][3];
        float diffuse[D3D8_MAX_LIGHTS][4];
        float specular[D3D8_MAX_LIGHTS][4];
        float ambient[D3D8_MAX_LIGHTS][4];
        float attenuation[D3D8_MAX_LIGHTS][3];
        float range[D3D8_MAX_LIGHTS];
        int count = 0;
        const D3DMATRIX& viewMatrix = state.transforms[D3DTS_VIEW];
        for (DWORD i = 0; i < D3D8_MAX_LIGHTS; ++i)
        {
            // Enabled lights are packed to the front: with lights 0 and 3 on, they take slots 0
            // and 1 and count ends at 2.
            if (!state.lightEnabled[i])
                continue;
            const D3DLIGHT8& light = state.lights[i];
            // Anything but a directional light is handled by its position, spot lights included.
            isPoint[count] = light.Type != D3DLIGHT_DIRECTIONAL;
            D3DVECTOR p;
            if (isPoint[count])
                p = TransformPoint(light.Position, viewMatrix);
            else
            {
                // Turned round to point toward the light and brought to length 1, after the
                // transform because the view matrix may scale. A zero direction stays zero instead
                // of being divided by zero.
                p = TransformDirection(light.Direction, viewMatrix);
                const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                p = length > 0.0f ? D3DVECTOR{-p.x / length, -p.y / length, -p.z / length}
                                  : D3DVECTOR{0, 0, 0};
            }
            position[count][0] = p.x;
            position[count][1] = p.y;
            position[count][2] = p.z;
            const D3DCOLORVALUE* colours[] = {&light.Diffuse, &light.Specular, &light.Ambient};
            float(*targets[])[4] = {&diffuse[count], &specular[count], &ambient[count]};
            for (int k = 0; k < 3; ++k)
            {
                (*targets[k])[0] = colours[k]->r;
                (*targets[k])[1] = colours[k]->g;
                (*targets[k])[2] = colours[k]->b;
                (*targets[k])[3] = colours[k]->a;
            }
            attenuation[count][0] = light.Attenuation0;
            attenuation[count][1] = light.Attenuation1;
            attenuation[count][2] = light.Attenuation2;
            range[count] = light.Range;
            ++count;
        }
        glUniform1i(u.lightCount, count);
        // Slots from count on were not written, so no more than count entries are sent.
        if (count > 0)
        {
            glUniform1iv(u.lightIsPoint, count, isPoint);
            glUniform3fv(u.lightPosition, count, &position[0][0]);
            glUniform4fv(u.lightDiffuse, count, &diffuse[0][0]);
            glUniform4fv(u.lightSpecular, count, &specular[0][0]);
            glUniform4fv(u.lightAmbient, count, &ambient[0][0]);
            glUniform3fv(u.lightAttenuation, count, &attenuation[0][0]);
            glUniform1fv(u.lightRange, count, range);
        }

        // These states carry the bits of a float in a DWORD: a fog start of 100.0 is stored as
        // 0x42C80000. Converting the integer's value would give a huge number.
        glUniform1f(u.fogStart, BitsFloat(rs[D3DRS_FOGSTART]));
        glUniform1f(u.fogEnd, BitsFloat(rs[D3DRS_FOGEND]));
        const DWORD fc = rs[D3DRS_FOGCOLOR];
        glUniform3f(u.fogColor, ((fc >> 16) & 0xFF) / 255.0f, ((fc >> 8) & 0xFF) / 255.0f,
                    (fc & 0xFF) / 255.0f);

        // The low 8 bits count: 0x180 acts as 0x80.
        glUniform1i(u.alphaRef, static_cast<GLint>(rs[D3DRS_ALPHAREF] & 0xFF));

        // Sampling of stage 0.
        const DWORD mag = ts[D3DTSS_MAGFILTER];
        const DWORD min = ts[D3DTSS_MINFILTER];
        const DWORD mip = ts[D3DTSS_MIPFILTER];
        // An anisotropic filter counts as linear within a level.
        const bool minLinear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
        // In GL's names the first filter works within a level and the second between levels:
        // linear min with point mip gives GL_LINEAR_MIPMAP_NEAREST. D3DTEXF_NONE for mip keeps the
        // plain filter, which samples the base level alone.
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip == D3DTEXF_LINEAR || mip == D3DTEXF_ANISOTROPIC)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER,
                            mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, AddressMode(ts[D3DTSS_ADDRESSU]));
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, AddressMode(ts[D3DTSS_ADDRESSV]));
        // Without the feature GL does not know the parameter, and setting it is an error.
        if (anisotropy_)
        {
            const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
            // sampler_ keeps its value from draw to draw, so it goes back to 1 when neither filter
            // is anisotropic. GL rejects values below 1.
            glSamplerParameterf(sampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                anisotropic ? static_cast<float>(std::max<DWORD>(1, ts[D3DTSS_MAXANISOTROPY]))
                                            : 1.0f);
        }

        // Depth, culling (Direct3D's front faces are clockwise on screen, which is
        // counter-clockwise in the GL window coordinates used here), blending.
        if (rs[D3DRS_ZENABLE] != D3DZB_FALSE)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
        }
        else
            glDisable(GL_DEPTH_TEST);
        // Matters just while the depth test is enabled; with it disabled GL writes no depth,
        // whatever the mask.
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        glFrontFace(GL_CCW);
        if (rs[D3DRS_CULLMODE] == D3DCULL_CCW || rs[D3DRS_CULLMODE] == D3DCULL_CW)
        {
            glEnable(GL_CULL_FACE);
            // Direct3D names the winding to drop: D3DCULL_CCW drops GL's back faces here,
            // D3DCULL_CW the front ones.
            glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        else
            glDisable(GL_CULL_FACE);
        if (rs[D3DRS_ALPHABLENDENABLE])
        {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
        }
        else
            glDisable(GL_BLEND);
    }

    // What the attributes of vao_ were last pointed at. Buffer 0 means nothing yet, as GL does not
    // hand out that name.
    struct AttributeLayout
    {
        GLuint buffer = 0;
        DWORD fvf = 0;
        UINT stride = 0;
    };

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    // 0 while no listener has been added.
    int listener_ = 0;
    bool fullscreen_ = false;
    // This and focusLost_ are written by the event listener and read by WindowLost.
    bool minimised_ = false;
    bool focusLost_ = false;
    UINT width_ = 0;
    UINT height_ = 0;
    GLuint frame_ = 0;
    GLuint frameColor_ = 0;
    GLuint frameDepth_ = 0;
    // Locations can differ from program to program, so each one keeps its own.
    struct FixedFunctionProgram
    {
        GLuint name = 0;
        Uniforms uniforms{};
    };
    std::map<std::uint64_t, FixedFunctionProgram> programs_;
    // The key of program_, set along with it.
    std::uint64_t programKey_ = 0;
    GLuint program_ = 0; // the current one of programs_
    GLuint presentProgram_ = 0;
    GLuint vao_ = 0;
    GLuint presentVao_ = 0;
    GLuint streamVertices_ = 0;
    GLuint streamIndices_ = 0;
    GLuint sampler_ = 0;
    GLuint rampTexture_ = 0;
    bool anisotropy_ = false;
    Uniforms uniforms_{};
    // The state last sent to GL; to be trusted for comparison while stateValid_ is true.
    DeviceState applied_{};
    bool stateValid_ = false;
    bool textured_ = false;
    // The texture on unit 0, or 0 after that one was deleted.
    GLuint boundTexture_ = 0;
    GLuint boundIndices_ = 0;
    AttributeLayout layout_;
    D3DGAMMARAMP uploadedRamp_{};
    bool rampValid_ = false;
    testing::Image presented_;
};

} // namespace

namespace
{
// What a short-lived context on a hidden window says about this machine's OpenGL. A software
// rasteriser pays for anisotropic filtering with many texture reads on every textured pixel,
// which costs the frame its pace, so on one the adapter offers trilinear filtering only; a
// hardware renderer offers the anisotropy its driver has.
std::optional<testing::AdapterScript> Probe()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::nullopt;
    // OpenGL drivers keep per-process state that they free only when the process ends; unloading
    // them whenever the last window goes would lose that state and reload the driver for the
    // next device. So the video subsystem and the OpenGL library stay loaded from here on.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Takes a hold on the library of its own, so destroying the probe window does not unload it.
    SDL_GL_LoadLibrary(nullptr);
    std::optional<testing::AdapterScript> adapter;
    SetGlAttributes();
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    // SDL_GL_CreateContext also makes the context current, so the queries below go to it. Without
    // a window or context, adapter stays empty.
    if (context != nullptr)
    {
        // What is not measured below keeps the standard adapter's value.
        testing::AdapterScript a = testing::StandardAdapter();
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        a.description = std::string("OpenGL: ") + (renderer != nullptr ? renderer : "unknown renderer");
        a.driver = std::string("OpenGL ") + (version != nullptr ? version : "");
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Limits what the adapter offers: a driver maximum of 16384 is reported as 8192.
        a.caps.MaxTextureWidth = a.caps.MaxTextureHeight = static_cast<DWORD>(std::min(maxSize, 8192));
        GLfloat maxAnisotropy = 1.0f;
        if (HasAnisotropy())
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        // Runs while the probe's context is current, because QueryDriverAcceleration asks about
        // the current display and context.
        SetAnisotropyCaps(a.caps,
                          IsSoftwareRenderer(QueryDriverAcceleration(), renderer != nullptr ? renderer : ""),
                          maxAnisotropy);
        SDL_DisplayMode desktop{};
        // If SDL gives no usable desktop mode, the standard adapter's desktop and modes remain.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        {
            // SDL reports a refresh rate of 0 when it does not know it; 60 is used then.
            a.desktop = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                         static_cast<UINT>(desktop.refresh_rate > 0 ? desktop.refresh_rate : 60),
                         D3DFMT_X8R8G8B8};
            a.modes.clear();
            for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
            {
                a.modes.push_back({800, 600, a.desktop.RefreshRate, format});
                // A 1920 by 1080 desktop gives four modes, two sizes in two formats. One of 800 by
                // 600 gives two, as this test keeps it from being listed twice.
                if (a.desktop.Width != 800 || a.desktop.Height != 600)
                    a.modes.push_back({a.desktop.Width, a.desktop.Height, a.desktop.RefreshRate, format});
            }
        }
        adapter = a;
        // Goes before its window is destroyed.
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr)
        SDL_DestroyWindow(window);
    // Undoes one of the two SDL_InitSubSystem calls above. SDL counts them, so video stays loaded.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return adapter;
}
} // namespace

// Makes no GL call; the context comes with Start.
std::unique_ptr<CRenderer> CreateGlRenderer()
{
    return std::make_unique<CGlRenderer>();
}

// Probes once per process and remembers a failure too, so later calls do not try again. adapter is
// left untouched when the result is false.
bool ProbeGlAdapter(testing::AdapterScript& adapter)
{
    static const std::optional<testing::AdapterScript> probed = Probe();
    if (probed)
        adapter = *probed;
    return probed.has_value();
}
} // namespace d3d8
