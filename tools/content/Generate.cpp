/*
 * Makes all assets in parallel, then writes the archives one after another on the calling thread.
 * The four job groups are flattened into one list, whose order links each job to its result slot
 * and later back to its archive.
 */
#include "tools/content/Generate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/content/Packer.h"

namespace content
{

void GenerateArchives(EProfile profile, const std::string& folder, unsigned threads)
{
    // The archives in file order, with the jobs of their stored files.
    const std::vector<Job> groups[4] = {MusicJobs(profile), TextureJobs(profile), MeshJobs(profile),
                                        SoundJobs(profile)};
    std::vector<const Job*> jobs;
    for (const auto& group : groups)
        for (const Job& job : group)
            jobs.push_back(&job);
    // The slowest jobs (music) come first in the list, so they start first.
    std::vector<std::vector<std::uint8_t>> results(jobs.size());
    // Shared by the workers: each increment hands one index to one thread. The result slots exist
    // beforehand and are distinct, so storing a result needs no lock.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&]
    {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
        {
            try
            {
                results[i] = jobs[i]->make();
            }
            catch (...)
            {
                // An exception leaving a thread would end the program. The first one is kept for
                // the caller, and the remaining jobs still run.
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    for (std::thread& t : pool)
        t.join();
    // Rethrown before anything is written, so a failed job leaves existing archives untouched.
    if (failure)
        std::rethrow_exception(failure);

    std::filesystem::create_directories(folder);
    std::size_t index = 0;
    for (int a = 0; a < 4; ++a)
    {
        std::vector<StoredFile> files;
        // The index runs on across groups, matching the flattening order above.
        for (const Job& job : groups[a])
            files.push_back({job.name, std::move(results[index++])});
        const archive::Archive& archive = archive::kArchives[static_cast<std::size_t>(a)];
        WriteFile((std::filesystem::path(folder) / archive.fileName).string(), PackArchive(archive, files));
    }
}

} // namespace content
