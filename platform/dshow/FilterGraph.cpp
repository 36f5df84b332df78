/*
 * Plays an MP3 file through the mixer behind the media-graph interface. RenderFile reads and
 * decodes the file and starts one voice on a bus of its own; state changes, seeks and position
 * queries then act on that voice, converting between frames and media time. The members for
 * output, track, bus and voice are set together once everything has succeeded, so a set track_
 * means the others are valid too. CreateFilterGraph hands out this graph, or the fake one while
 * tests have that selected.
 */
#include "platform/dmusic/AudioOutput.h"
#include "platform/dshow/GraphObject.h"
#include "platform/dshow/Mp3Decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace dshow
{
namespace detail
{
namespace
{
// A track file larger than this is refused before it is read.
constexpr off_t kMaxFileBytes = 256 * 1024 * 1024;

// Converts UTF-16 to the UTF-8 bytes that open() is given as a path.
std::string ToUtf8(LPCWSTR wide)
{
    std::string text;
    for (; *wide != 0; ++wide)
    {
        std::uint32_t code = *wide;
        // Looking at wide[1] stays within the string: at the last unit it is the terminator, which
        // fails the range test.
        if (code >= 0xD800 && code < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000)
        {
            // Each half of the pair carries ten bits. D83D DE00 (hex) gives 10000 + F400 + 200 =
            // 1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[1]) - 0xDC00);
            ++wide;
        }
        if (code < 0x80)
            text += static_cast<char>(code);
        else if (code < 0x800)
        {
            // The lead byte holds the high bits and each following byte six more: E9 (hex) becomes
            // C3 A9.
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | code >> 18);
            text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs this process may start.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info
    {
    };
    // Directories can be opened for reading too, and a pipe has no size to go by, so only regular
    // files pass. The limit is tested before the buffer is allocated.
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // read may deliver less than asked for, so it is repeated until the size seen by fstat is
        // filled. An empty file succeeds with no bytes.
        while (ok && done < bytes.size())
        {
            const ssize_t got = read(file, bytes.data() + done, bytes.size() - done);
            // A signal interrupted the call before anything was read; try again.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended early, having shrunk since fstat. That counts as a
            // failure, not as a shorter track.
            ok = got > 0;
            if (ok)
                done += static_cast<std::size_t>(got);
        }
    }
    close(file);
    return ok;
}

// The real graph: the whole track is decoded when rendered and played by one held voice of the
// mixer, which is paused whenever the graph is not running; the media clock is that voice's
// position, so it moves only while the mixer plays it.
class FilterGraph final : public GraphObject
{
public:
    ~FilterGraph() override
    {
        // Without a successful RenderFile there is no output and no bus to give back.
        if (output_)
            output_->DestroyBus(bus_);
    }

    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override
    {
        if (file == nullptr)
            return E_POINTER;
        if (playList != nullptr)
            return E_INVALIDARG;
        // One track per graph. A failed attempt leaves track_ empty, so the call may be repeated.
        if (track_)
            return VFW_E_ALREADY_RENDERED;
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(ToUtf8(file), bytes))
            return VFW_E_NOT_FOUND;
        auto track = std::make_shared<mixer::PcmSound>();
        if (!DecodeMp3(bytes.data(), bytes.size(), *track))
            return VFW_E_UNSUPPORTED_STREAM;
        // Acquired only after decoding, so a missing or unsupported file is reported as such even
        // when there is no audio device.
        std::shared_ptr<mixer::Mixer> output = mixer::AcquireOutput();
        if (!output)
            return VFW_E_NO_AUDIO_DEVICE;

        const mixer::BusId bus = output->CreateBus();
        mixer::VoiceStart start;
        start.sound = track;
        start.bus = bus;
        start.owner = reinterpret_cast<std::uintptr_t>(this);
        start.hold = true;
        // Run may come before RenderFile; the voice then starts playing at once, otherwise it
        // waits for Run.
        start.paused = state_ != State_Running;
        const mixer::VoiceId voice = output->Play(start);
        if (voice == 0)
        {
            // The bus is not stored in bus_ yet, so the destructor would not find it.
            output->DestroyBus(bus);
            return E_OUTOFMEMORY;
        }
        output_ = std::move(output);
        track_ = std::move(track);
        bus_ = bus;
        voice_ = voice;
        return S_OK;
    }

    HRESULT Run() override { return ChangeState(State_Running); }
    HRESULT Pause() override { return ChangeState(State_Paused); }
    HRESULT Stop() override { return ChangeState(State_Stopped); }

    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override
    {
        // State changes complete at once, so there is never anything to wait for.
        (void)timeoutMs;
        if (state == nullptr)
            return E_POINTER;
        *state = state_;
        return S_OK;
    }

    HRESULT GetCurrentPosition(LONGLONG* current) override
    {
        if (current == nullptr)
            return E_POINTER;
        // Both the position and the rate come from the track, so there is no clock before
        // RenderFile.
        if (!track_)
            return E_NOTIMPL;
        *current = FramesToTime(output_->Position(voice_), track_->rate);
        return S_OK;
    }

    HRESULT GetStopPosition(LONGLONG* stop) override
    {
        if (stop == nullptr)
            return E_POINTER;
        if (!track_)
            return E_NOTIMPL;
        *stop = FramesToTime(track_->Frames(), track_->rate);
        return S_OK;
    }

    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override
    {
        // Moving the current position to an absolute time is offered; the stop position stays
        // the end of the track. Nothing is buffered ahead, so there is nothing to flush.
        (void)stop;
        if (!track_)
            return E_NOTIMPL;
        // Checked before the seek, so a refused call leaves the position where it was.
        if ((stopFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning)
            return E_NOTIMPL;
        const DWORD positioning = currentFlags & AM_SEEKING_PositioningBitsMask;
        // Nothing to move, so current may be null in this case.
        if (positioning == AM_SEEKING_NoPositioning)
            return S_OK;
        if (positioning != AM_SEEKING_AbsolutePositioning)
            return E_NOTIMPL;
        if (current == nullptr)
            return E_POINTER;
        output_->Seek(voice_, TimeToFrames(*current, track_->rate));
        return S_OK;
    }

private:
    HRESULT ChangeState(OAFilterState state)
    {
        // Remembered even without a voice, since RenderFile uses it to decide whether to start
        // paused.
        state_ = state;
        // Pause and Stop treat the voice alike. Stop does not rewind, so a later Run resumes from
        // the same place unless SetPositions moved it.
        if (output_)
            output_->SetPaused(voice_, state != State_Running);
        return S_OK;
    }

    OAFilterState state_ = State_Stopped;
    // Shared ownership keeps the mixer alive until the destructor has destroyed the bus.
    std::shared_ptr<mixer::Mixer> output_;
    std::shared_ptr<const mixer::PcmSound> track_;
    mixer::BusId bus_ = 0;
    mixer::VoiceId voice_ = 0;
};
} // namespace
} // namespace detail

HRESULT CreateFilterGraph(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Decided per creation, so switching between fake and real leaves existing graphs as they are.
    if (detail::FakeGraphsInUse())
        return detail::CreateFakeGraph(iid, object);
    auto* graph = new detail::FilterGraph;
    const HRESULT result = graph->QueryInterface(iid, object);
    // Drops the creation reference; if the interface was refused, this destroys the graph.
    graph->Release();
    return result;
}

} // namespace dshow
