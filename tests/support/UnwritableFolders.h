#pragma once

// Presets folders that cannot take a file, made inside the test's own HOME: a read-only folder,
// a regular file where a folder belongs, a full disk (a file size limit makes every write stop
// part-way, as on a full disk), and a name too long for the file system. Each case says which
// system reason a failed save must pass on.

#include "processor/PresetManager.h"
#include "support/PresetTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <linux/capability.h>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace quenlow_test
{
#if ! JUCE_WINDOWS
    /** Caps the size of any file this process writes, so a write fails part-way as it would
        on a full disk. The signal that would end the process is ignored meanwhile. */
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &saved);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limited = saved;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &saved);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit saved {};
        void (*previousHandler) (int) = nullptr;
    };

    /** Makes file permissions count for the calling thread even when it runs as root (as CI
        does): the capabilities that override them leave the thread's effective set, and come
        back at the end. Capabilities belong to each thread, and the preset manager works on
        the thread that calls it. */
    class PermissionsApply
    {
    public:
        PermissionsApply()
        {
            if (syscall (SYS_capget, &header, saved) != 0)
                return;

            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            constexpr auto overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            reduced[0].effective &= ~overrides;
            changed = syscall (SYS_capset, &header, reduced) == 0;
        }

        ~PermissionsApply()
        {
            if (changed)
                syscall (SYS_capset, &header, saved);
        }

    private:
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
        bool changed = false;
    };

    /** The presets folder without write permission, for as long as this lives. */
    class ReadOnlyPresetsFolder
    {
    public:
        ReadOnlyPresetsFolder() { PresetManager::getPresetsFolder().setReadOnly (true); }
        ~ReadOnlyPresetsFolder() { PresetManager::getPresetsFolder().setReadOnly (false); }

    private:
        PermissionsApply permissionsApply;
    };
#endif

    /** An empty presets folder where the manager looks for it, whatever a case left there. */
    inline void resetPresetsFolder()
    {
        const auto folder = PresetManager::getPresetsFolder();
#if ! JUCE_WINDOWS
        const auto applicationData = folder.getParentDirectory().getParentDirectory();
        if (applicationData.existsAsFile())
            applicationData.deleteFile();
#endif
        folder.getParentDirectory().deleteRecursively();
        folder.createDirectory();
    }

    /** A name of exactly `bytes` bytes of UTF-8. */
    inline juce::String nameOfBytes (int bytes)
    {
        return juce::String::repeatedString ("n", bytes);
    }

    /** One way for the presets folder to refuse a file. `arrange` runs with the presets
        folder made and returns what keeps the condition up until it is destroyed. */
    struct UnwritableFolder
    {
        const char* what;
        std::function<std::shared_ptr<void>()> arrange;
        juce::String name;   // the name saved under
        juce::String reason; // the system's reason, as strerror words it
    };

    inline std::vector<UnwritableFolder> unwritableFolders()
    {
        const auto folder = [] { return PresetManager::getPresetsFolder(); };

        std::vector<UnwritableFolder> cases {
            { "presets folder is a file",
              [folder] {
                  folder().deleteRecursively();
                  folder().replaceWithText ("not a folder");
                  return std::shared_ptr<void>();
              },
              "Mine", "File exists" },
        };

#if ! JUCE_WINDOWS
        // ~/.config, where the application data folder lies on Linux.
        cases.push_back ({ "application data folder is a file",
                           [folder] {
                               const auto applicationData = folder().getParentDirectory().getParentDirectory();
                               applicationData.deleteRecursively();
                               applicationData.replaceWithText ("not a folder");
                               return std::shared_ptr<void>();
                           },
                           "Mine", "File exists" });
        cases.push_back ({ "read-only presets folder", [] { return std::shared_ptr<void> (std::make_shared<ReadOnlyPresetsFolder>()); },
                           "Mine", "Permission denied" });
        cases.push_back ({ "full disk", [] { return std::shared_ptr<void> (std::make_shared<FileSizeLimit> (100)); },
                           "Mine", "File too large" });
        cases.push_back ({ "name one byte too long", [] { return std::shared_ptr<void>(); },
                           nameOfBytes (252), "File name too long" });
#endif
        return cases;
    }
}
