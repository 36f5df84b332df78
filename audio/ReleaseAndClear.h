// Releasing an interface pointer the audio players hold.
#pragma once

namespace audio
{
// Releases the object, if any, and clears the pointer, so a second release does nothing.
template <class Interface> void ReleaseAndClear(Interface*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}
} // namespace audio
