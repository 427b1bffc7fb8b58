// The graphics device through libdrm, opened (dlopen) when the first KMS display is wanted: a
// run in a window or a terminal never loads it.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/kms_display.h"
#include "platform/libraries/library_calls.h"

namespace platform::graphics {
namespace {

constexpr const char* kDrmLibrary = "libdrm.so.2";
// Device numbers 0 to 15 are tried, so the last path is /dev/dri/card15.
constexpr int kMostDevices = 16;
// A pixel takes 32 bits, 24 of them colour. ScanoutBuffer hands its pixels out as std::uint32_t,
// and MakeBuffer divides the pitch by that size, so another pixel size has to change in all three
// places.
constexpr int kBitsPerPixel = 32;
constexpr int kColourDepth = 24;

// Each pointer takes its type from libdrm's own header through decltype, so a call with wrong
// arguments fails to compile. Naming a function inside decltype does not link the program to the
// library.
struct DrmCalls {
    decltype(&drmIoctl) Ioctl = nullptr;
    decltype(&drmGetCap) GetCap = nullptr;
    decltype(&drmModeGetResources) GetResources = nullptr;
    decltype(&drmModeFreeResources) FreeResources = nullptr;
    decltype(&drmModeGetConnector) GetConnector = nullptr;
    decltype(&drmModeFreeConnector) FreeConnector = nullptr;
    decltype(&drmModeGetEncoder) GetEncoder = nullptr;
    decltype(&drmModeFreeEncoder) FreeEncoder = nullptr;
    decltype(&drmModeGetCrtc) GetCrtc = nullptr;
    decltype(&drmModeFreeCrtc) FreeCrtc = nullptr;
    decltype(&drmModeSetCrtc) SetCrtc = nullptr;
    decltype(&drmModeAddFB) AddFb = nullptr;
    decltype(&drmModeRmFB) RemoveFb = nullptr;
    decltype(&drmModeDirtyFB) DirtyFb = nullptr;
};

// The chain stops at the first name that is not found and gives false, so a table with a null
// entry is never reported as complete.
bool FindCalls(void* library, DrmCalls& calls) {
    return FindCall(library, "drmIoctl", calls.Ioctl) &&
           FindCall(library, "drmGetCap", calls.GetCap) &&
           FindCall(library, "drmModeGetResources", calls.GetResources) &&
           FindCall(library, "drmModeFreeResources", calls.FreeResources) &&
           FindCall(library, "drmModeGetConnector", calls.GetConnector) &&
           FindCall(library, "drmModeFreeConnector", calls.FreeConnector) &&
           FindCall(library, "drmModeGetEncoder", calls.GetEncoder) &&
           FindCall(library, "drmModeFreeEncoder", calls.FreeEncoder) &&
           FindCall(library, "drmModeGetCrtc", calls.GetCrtc) &&
           FindCall(library, "drmModeFreeCrtc", calls.FreeCrtc) &&
           FindCall(library, "drmModeSetCrtc", calls.SetCrtc) &&
           FindCall(library, "drmModeAddFB", calls.AddFb) &&
           FindCall(library, "drmModeRmFB", calls.RemoveFb) &&
           FindCall(library, "drmModeDirtyFB", calls.DirtyFb);
}

// Opened once; none, and the loader's reason, when libdrm is missing.
const std::optional<DrmCalls>& Drm(std::string& refusal) {
    // The reason is declared first because the initialiser of `calls` writes to it. Both statics
    // are set up once: a failed load is not tried again, and later callers get the same stored
    // reason.
    static std::string reason;
    static const std::optional<DrmCalls> calls = OpenLibrary(kDrmLibrary, FindCalls, &reason);
    if (!calls) {
        refusal = reason;
    }
    return calls;
}

template <typename Object, void (*Free)(Object*)>
struct Freed {
    void operator()(Object* object) const { Free(object); }
};

// Owns the open device and what is made on it. The calls build on each other: FindOutput picks
// connector, mode and controller, MakeBuffer needs that mode, and ShowBuffer needs the framebuffer
// MakeBuffer registered.
class LibdrmDevice final : public DrmDevice {
  public:
    LibdrmDevice(const DrmCalls& drm, int fd) : drm_(drm), fd_(fd) {}
    // A copy would close the same descriptor and release the same handles a second time.
    LibdrmDevice(const LibdrmDevice&) = delete;
    LibdrmDevice& operator=(const LibdrmDevice&) = delete;

    // Each step is guarded by the value its member has until the resource exists, so this also
    // cleans up after a MakeBuffer that stopped halfway. The descriptor is closed last because the
    // calls before it still need it. It does not put the old picture back; RestoreOutput has to be
    // called before.
    ~LibdrmDevice() override {
        if (buffer_.Pixels != nullptr) {
            munmap(buffer_.Pixels, mapped_bytes_);
        }
        if (framebuffer_id_ != 0) {
            drm_.RemoveFb(fd_, framebuffer_id_);
        }
        if (dumb_handle_ != 0) {
            drm_mode_destroy_dumb destroy{};
            destroy.handle = dumb_handle_;
            drm_.Ioctl(fd_, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy);
        }
        if (saved_crtc_ != nullptr) {
            drm_.FreeCrtc(saved_crtc_);
        }
        close(fd_);
    }

    // The first connected output and the mode and CRTC it is shown with; false and why when there
    // is none.
    bool FindOutput(std::string& refusal) {
        drmModeRes* resources = drm_.GetResources(fd_);
        if (resources == nullptr) {
            refusal = "the graphics device has no outputs (no mode setting)";
            return false;
        }
        // The two vectors run in parallel: a connector that cannot be read enters neither, so the
        // index ChooseOutput gives for `facts` also fits `connectors`. If the first of two
        // connectors is unreadable, the second has index 0 in both.
        std::vector<drmModeConnector*> connectors;
        std::vector<ConnectorFacts> facts;
        for (int i = 0; i < resources->count_connectors; ++i) {
            drmModeConnector* connector = drm_.GetConnector(fd_, resources->connectors[i]);
            if (connector == nullptr) {
                continue;
            }
            connectors.push_back(connector);
            ConnectorFacts connector_facts{connector->connection == DRM_MODE_CONNECTED, {}};
            for (int m = 0; m < connector->count_modes; ++m) {
                const drmModeModeInfo& mode = connector->modes[m];
                connector_facts.Modes.push_back(
                    {mode.hdisplay, mode.vdisplay, (mode.type & DRM_MODE_TYPE_PREFERRED) != 0});
            }
            facts.push_back(std::move(connector_facts));
        }
        const std::optional<OutputChoice> choice = ChooseOutput(facts);
        bool found = false;
        if (!choice) {
            refusal = "no screen is connected to the graphics device";
        } else {
            const drmModeConnector* connector = connectors[choice->Connector];
            connector_id_ = connector->connector_id;
            // The mode is copied by value, since the connector that holds it is freed below.
            mode_ = connector->modes[choice->Mode];
            crtc_id_ = CrtcFor(*resources, *connector);
            found = crtc_id_ != 0;
            if (!found) {
                refusal = "the connected screen has no display controller free";
            }
        }
        // Reached with or without a choice, so the connectors and the resources are freed on both
        // paths.
        for (drmModeConnector* connector : connectors) {
            drm_.FreeConnector(connector);
        }
        drm_.FreeResources(resources);
        return found;
    }

    // Creates the buffer, registers it as a framebuffer, asks for its map offset and maps it.
    // Handle and framebuffer id go into members as soon as they exist, so after a failure at a
    // later step the destructor releases what was made.
    std::optional<ScanoutBuffer> MakeBuffer(std::string& refusal) override {
        drm_mode_create_dumb create{};
        create.width = mode_.hdisplay;
        create.height = mode_.vdisplay;
        create.bpp = kBitsPerPixel;
        if (drm_.Ioctl(fd_, DRM_IOCTL_MODE_CREATE_DUMB, &create) != 0) {
            refusal = std::string("no buffer for the screen: ") + std::strerror(errno);
            return std::nullopt;
        }
        // The driver has filled in handle, pitch and size by now. The pitch may be larger than
        // width times four, so it is passed on as given and not computed.
        dumb_handle_ = create.handle;
        if (drm_.AddFb(fd_, create.width, create.height, kColourDepth, kBitsPerPixel, create.pitch,
                       create.handle, &framebuffer_id_) != 0) {
            refusal = std::string("the screen's buffer is refused: ") + std::strerror(errno);
            // Zero tells the destructor that there is no framebuffer to remove.
            framebuffer_id_ = 0;
            return std::nullopt;
        }
        // This request maps nothing itself; it returns the offset under which mmap finds the
        // buffer on the device's descriptor.
        drm_mode_map_dumb map{};
        map.handle = create.handle;
        if (drm_.Ioctl(fd_, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0) {
            refusal = std::string("the screen's buffer cannot be mapped: ") + std::strerror(errno);
            return std::nullopt;
        }
        void* pixels = mmap(nullptr, create.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                            static_cast<off_t>(map.offset));
        if (pixels == MAP_FAILED) {
            refusal = std::string("the screen's buffer cannot be mapped: ") + std::strerror(errno);
            return std::nullopt;
        }
        mapped_bytes_ = create.size;
        // The pitch comes in bytes and is handed on in pixels. A screen 1366 wide needs 5464 bytes
        // a row; if the driver rounds that up to 5504, the row step is 5504 / 4 = 1376 pixels, and
        // stepping by the width would slant the picture.
        buffer_ = {static_cast<std::uint32_t*>(pixels), static_cast<int>(create.width),
                   static_cast<int>(create.height),
                   static_cast<int>(create.pitch / sizeof(std::uint32_t))};
        // Read before ShowBuffer changes the controller; afterwards it would describe this
        // program's own buffer, and RestoreOutput would have nothing else to return to.
        saved_crtc_ = drm_.GetCrtc(fd_, crtc_id_);
        return buffer_;
    }

    bool ShowBuffer() override {
        // The call takes a pointer to a list of connectors it may write to, so it gets a local
        // copy as a list of one.
        std::uint32_t connector = connector_id_;
        return drm_.SetCrtc(fd_, crtc_id_, framebuffer_id_, 0, 0, &connector, 1, &mode_) == 0;
    }

    void MarkChanged(const PixelRect& area) override {
        // A clip's right and bottom edges lie just outside it, while PixelRect includes its
        // corners, hence the added 1. The single pixel at x = 5 becomes 5 to 6.
        drmModeClip clip{static_cast<std::uint16_t>(area.Left),
                         static_cast<std::uint16_t>(area.Top),
                         static_cast<std::uint16_t>(area.Right + 1),
                         static_cast<std::uint16_t>(area.Bottom + 1)};
        // Devices that scan the buffer out themselves have no use for it (ENOSYS).
        drm_.DirtyFb(fd_, framebuffer_id_, &clip, 1);
    }

    void RestoreOutput() override {
        if (saved_crtc_ == nullptr || saved_crtc_->buffer_id == 0) {
            return;  // the kernel's console takes the output back when the device is closed
        }
        std::uint32_t connector = connector_id_;
        // Sets the controller back to the buffer, position and mode that MakeBuffer saved, on the
        // same connector.
        drm_.SetCrtc(fd_, saved_crtc_->crtc_id, saved_crtc_->buffer_id, saved_crtc_->x,
                     saved_crtc_->y, &connector, 1, &saved_crtc_->mode);
    }

    // Plain ioctls: these run in a signal handler.
    void LetGo() override { ioctl(fd_, DRM_IOCTL_DROP_MASTER, 0); }
    // Modes can be set only while this descriptor is the device's master, the right LetGo gives
    // up, so this has to come before the next ShowBuffer.
    void TakeAgain() override { ioctl(fd_, DRM_IOCTL_SET_MASTER, 0); }

  private:
    // The controller already driving the connector (the console's), else the first one an
    // encoder of the connector can use.
    std::uint32_t CrtcFor(const drmModeRes& resources, const drmModeConnector& connector) {
        if (connector.encoder_id != 0) {
            drmModeEncoder* encoder = drm_.GetEncoder(fd_, connector.encoder_id);
            // The id is copied out before the encoder is freed. Zero means that no controller
            // drives the encoder, and the search below takes over.
            const std::uint32_t crtc = encoder != nullptr ? encoder->crtc_id : 0;
            if (encoder != nullptr) {
                drm_.FreeEncoder(encoder);
            }
            if (crtc != 0) {
                return crtc;
            }
        }
        for (int e = 0; e < connector.count_encoders; ++e) {
            drmModeEncoder* encoder = drm_.GetEncoder(fd_, connector.encoders[e]);
            if (encoder == nullptr) {
                continue;
            }
            const std::uint32_t possible = encoder->possible_crtcs;
            drm_.FreeEncoder(encoder);
            for (int c = 0; c < resources.count_crtcs; ++c) {
                // Bit c stands for the controller at position c of the resource list, not for its
                // id. With possible = 2 and the controllers {41, 52}, bit 0 is clear and bit 1 is
                // set, so 52 is returned.
                if ((possible & (1U << c)) != 0) {
                    return resources.crtcs[c];
                }
            }
        }
        // No controller has the id 0, so FindOutput can take it as "none".
        return 0;
    }

    // Borrowed from the static table in Drm, which has to outlive the device.
    const DrmCalls& drm_;
    int fd_ = -1;
    std::uint32_t connector_id_ = 0;
    std::uint32_t crtc_id_ = 0;
    drmModeModeInfo mode_{};
    // Allocated by libdrm, so it is released with FreeCrtc and not with delete.
    drmModeCrtc* saved_crtc_ = nullptr;
    std::uint32_t dumb_handle_ = 0;
    std::uint32_t framebuffer_id_ = 0;
    std::size_t mapped_bytes_ = 0;
    ScanoutBuffer buffer_;
};

}  // namespace

// Gives the first device that can make plain mapped buffers and has a usable output. Its mode and
// controller are then chosen, but there is no buffer until MakeBuffer.
std::unique_ptr<DrmDevice> OpenDrmDevice(std::string& refusal) {
    const std::optional<DrmCalls>& drm = Drm(refusal);
    if (!drm) {
        return nullptr;
    }
    // Stays in place even when a device is found, so success shows in the returned pointer and not
    // in an empty refusal. Later reasons overwrite it: if card0 is denied and card1 has no screen,
    // the caller reads about card1.
    refusal = "no graphics device (/dev/dri/card*) could be opened";
    for (int number = 0; number < kMostDevices; ++number) {
        const std::string path = "/dev/dri/card" + std::to_string(number);
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES) {
                refusal = path + ": " + std::strerror(errno) + " (the user needs the group video)";
            }
            continue;
        }
        std::uint64_t dumb = 0;
        // MakeBuffer depends on dumb buffers, so a card without them is passed over here.
        if (drm->GetCap(fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || dumb == 0) {
            close(fd);
            continue;
        }
        // From here the object owns the descriptor. When FindOutput fails, the end of the loop
        // body destroys the object and closes it, so no close is needed here.
        auto device = std::make_unique<LibdrmDevice>(*drm, fd);
        if (device->FindOutput(refusal)) {
            return device;
        }
    }
    return nullptr;
}

}  // namespace platform::graphics
