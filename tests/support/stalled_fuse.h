#pragma once
// A file system of the test's own (FUSE, spoken straight to /dev/fuse) with one file whose
// reads are answered only when the test says so. A process reading it waits in the kernel,
// where no signal ends it once the request has reached us: a program stuck in a driver or a
// disk request that does not answer. Needs /dev/fuse and the right to mount (root).
#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StalledFileSystem {
public:
    StalledFileSystem() = default;
    StalledFileSystem(const StalledFileSystem&) = delete;
    StalledFileSystem& operator=(const StalledFileSystem&) = delete;
    ~StalledFileSystem() { stop(); }

    // Mounts it; false (with why()) where this machine cannot.
    bool start() {
        fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return fail("no /dev/fuse");
        char pattern[] = "/tmp/tarvion-fuse-XXXXXX";
        if (!mkdtemp(pattern)) return fail("no mount point");
        mountPoint_ = pattern;
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=" +
                                    std::to_string(getuid()) + ",group_id=" + std::to_string(getgid());
        if (mount("tarvion-test", mountPoint_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            return fail(std::string("mount: ") + std::strerror(errno));
        mounted_ = true;
        server_ = std::thread([this] { serve(); });
        return true;
    }
    const std::string& why() const { return why_; }
    std::string file() const { return mountPoint_ + "/file"; }

    // Set once a read has reached the file system (its reader now waits in the kernel).
    const std::atomic<bool>& readArrived() const { return readArrived_; }
    // Answers the reads held so far and every later one at once.
    void answer() {
        std::lock_guard<std::mutex> lock(mutex_);
        answering_ = true;
        for (const Held& read : held_) reply(read.unique, 0, kContent, std::min<size_t>(read.size, sizeof kContent));
        held_.clear();
    }

    void stop() {
        if (fd_ < 0) return;
        answer();
        stopping_ = true;
        if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
        if (server_.joinable()) server_.join();
        close(fd_);
        fd_ = -1;
        if (!mountPoint_.empty()) rmdir(mountPoint_.c_str());
    }

private:
    static constexpr uint64_t kFileNode = 2;
    static constexpr char kContent[] = "held by the test";

    struct Held {
        uint64_t unique;
        uint32_t size;
    };

    bool fail(const std::string& why) {
        why_ = why;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (!mountPoint_.empty()) rmdir(mountPoint_.c_str());
        mountPoint_.clear();
        return false;
    }

    void reply(uint64_t unique, int error, const void* body, size_t size) {
        std::vector<char> out(sizeof(fuse_out_header) + size);
        fuse_out_header header{};
        header.len = static_cast<uint32_t>(out.size());
        header.error = -error;
        header.unique = unique;
        std::memcpy(out.data(), &header, sizeof header);
        if (size) std::memcpy(out.data() + sizeof header, body, size);
        if (write(fd_, out.data(), out.size()) < 0) {
            // The reader has gone (the request was interrupted): nothing to answer.
        }
    }

    static fuse_attr attrOf(uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.nlink = node == FUSE_ROOT_ID ? 2 : 1;
        attr.mode = node == FUSE_ROOT_ID ? (S_IFDIR | 0755) : (S_IFREG | 0444);
        attr.size = node == FUSE_ROOT_ID ? 0 : sizeof kContent;
        attr.uid = getuid();
        attr.gid = getgid();
        return attr;
    }

    void handle(const fuse_in_header& in, const char* body) {
        switch (in.opcode) {
            case FUSE_INIT: {
                const auto* init = reinterpret_cast<const fuse_init_in*>(body);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = FUSE_KERNEL_MINOR_VERSION;
                out.max_readahead = init->max_readahead;
                out.max_write = 4096;
                reply(in.unique, 0, &out, sizeof out);
                return;
            }
            case FUSE_LOOKUP: {
                if (std::strcmp(body, "file") != 0 || in.nodeid != FUSE_ROOT_ID) return reply(in.unique, ENOENT, nullptr, 0);
                fuse_entry_out out{};
                out.nodeid = kFileNode;
                out.generation = 1;
                out.attr = attrOf(kFileNode);
                return reply(in.unique, 0, &out, sizeof out);
            }
            case FUSE_GETATTR: {
                fuse_attr_out out{};
                out.attr = attrOf(in.nodeid);
                return reply(in.unique, 0, &out, sizeof out);
            }
            case FUSE_OPEN: {
                fuse_open_out out{};
                out.fh = 1;
                out.open_flags = FOPEN_DIRECT_IO;  // every read comes here, none from a cache
                return reply(in.unique, 0, &out, sizeof out);
            }
            case FUSE_READ: {
                const auto* read = reinterpret_cast<const fuse_read_in*>(body);
                std::lock_guard<std::mutex> lock(mutex_);
                if (answering_) {
                    const size_t size = read->offset >= sizeof kContent ? 0 : sizeof kContent - read->offset;
                    return reply(in.unique, 0, kContent + (size ? read->offset : 0), std::min<size_t>(size, read->size));
                }
                held_.push_back({in.unique, read->size});
                readArrived_ = true;
                return;
            }
            case FUSE_FLUSH:
            case FUSE_RELEASE:
            case FUSE_DESTROY: return reply(in.unique, 0, nullptr, 0);
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT: return;  // no answer is expected (an interrupt is ignored)
            default: return reply(in.unique, ENOSYS, nullptr, 0);
        }
    }

    void serve() {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(fd_, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
            fuse_in_header in{};
            std::memcpy(&in, buffer.data(), sizeof in);
            handle(in, buffer.data() + sizeof in);
        }
    }

    int fd_ = -1;
    std::string mountPoint_;
    bool mounted_ = false;
    std::string why_;
    std::thread server_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> readArrived_{false};
    std::mutex mutex_;
    bool answering_ = false;
    std::vector<Held> held_;
};
