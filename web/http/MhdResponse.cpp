#include "web/http/MhdResponse.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace web {

namespace {

// Bytes of page copies that responses in flight may hold together (see PiecesResponse).
constexpr std::size_t MaxCopiedBytesInFlight = 64 * 1024 * 1024;

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void DeleteBody(void* cls) {
    delete static_cast<std::string*>(cls);
}

void ReleaseSharedBody(void* cls) {
    delete static_cast<std::shared_ptr<const std::string>*>(cls);
}

void ReleasePiecesOwner(void* cls) {
    delete static_cast<std::shared_ptr<const void>*>(cls);
}

// A page's pieces copied into one buffer, counted against the bytes all such copies may hold.
struct CopiedPieces {
    std::string bytes;
    std::atomic<std::size_t>* bytesInFlight;
};

void ReleaseCopiedPieces(void* cls) {
    auto* copy = static_cast<CopiedPieces*>(cls);
    copy->bytesInFlight->fetch_sub(copy->bytes.size(), std::memory_order_relaxed);
    delete copy;
}

// The pieces as one response; the library copies the list, not the bytes.
MHD_Response* IovecResponse(const HttpResponse& response) {
    std::vector<MHD_IoVec> buffers;
    buffers.reserve(response.Pieces().size());
    for (std::string_view piece : response.Pieces()) {
        if (!piece.empty()) {
            buffers.push_back({piece.data(), piece.size()});
        }
    }
    auto* owner = new std::shared_ptr<const void>(response.PiecesOwner());
    MHD_Response* created = MHD_create_response_from_iovec(
        buffers.data(), static_cast<unsigned>(buffers.size()), &ReleasePiecesOwner, owner);
    if (created == nullptr) {
        delete owner;
    }
    return created;
}

// libmicrohttpd writes the header of an iovec response on its own, ahead of the body: two writes
// and two TCP segments for every page, which a connection per request pays in full. Copied into one
// buffer, the page goes out with its header in one write. The copies in flight are bounded, so that
// many clients reading slowly cannot make them grow without end: beyond the bound a page goes out
// in pieces again, which hold no memory of their own.
MHD_Response* PiecesResponse(const HttpResponse& response, std::atomic<std::size_t>& bytesInFlight) {
    std::size_t total = 0;
    for (std::string_view piece : response.Pieces()) {
        total += piece.size();
    }
    if (bytesInFlight.load(std::memory_order_relaxed) + total > MaxCopiedBytesInFlight) {
        return IovecResponse(response);
    }
    auto copy = std::make_unique<CopiedPieces>();
    copy->bytes.reserve(total);
    for (std::string_view piece : response.Pieces()) {
        copy->bytes.append(piece);
    }
    copy->bytesInFlight = &bytesInFlight;
    bytesInFlight.fetch_add(total, std::memory_order_relaxed);
    MHD_Response* created = MHD_create_response_from_buffer_with_free_callback_cls(
        total, copy->bytes.data(), &ReleaseCopiedPieces, copy.get());
    CopiedPieces* owned = copy.release();
    if (created == nullptr) {
        ReleaseCopiedPieces(owned);
    }
    return created;
}

}  // namespace

void CheckResponseHeaders(const HttpResponse& response) {
    for (const auto& [name, value] : response.Headers()) {
        if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value)) {
            throw std::runtime_error("invalid response header \"" + name + "\"");
        }
    }
    if (HasLineBreakOrNul(response.ContentType())) {
        throw std::runtime_error("invalid response content type");
    }
}

MHD_Response* MakeMhdResponse(HttpResponse& response, const std::string& serverName,
                              std::atomic<std::size_t>& copiedBytesInFlight) {
    MHD_Response* mhdResponse = nullptr;
    if (const std::shared_ptr<const FileBody>& file = response.File()) {
        int fd = ::fcntl(file->Descriptor(), F_DUPFD_CLOEXEC, 0);
        mhdResponse = fd < 0 ? nullptr : MHD_create_response_from_fd64(file->Size(), fd);
        if (mhdResponse == nullptr && fd >= 0) {
            ::close(fd);
        }
    } else if (!response.Pieces().empty()) {
        mhdResponse = PiecesResponse(response, copiedBytesInFlight);
    } else if (const std::shared_ptr<const std::string>& shared = response.SharedBody()) {
        // The response keeps the page alive until the library has sent it; nothing is copied.
        auto* owner = new std::shared_ptr<const std::string>(shared);
        mhdResponse = MHD_create_response_from_buffer_with_free_callback_cls(
            shared->size(), const_cast<char*>(shared->data()), &ReleaseSharedBody, owner);
        if (mhdResponse == nullptr) {
            delete owner;
        }
    } else {
        auto* body = new std::string(response.TakeBody());
        mhdResponse = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(),
                                                                             &DeleteBody, body);
        if (mhdResponse == nullptr) {
            delete body;
        }
    }
    if (mhdResponse == nullptr) {
        return nullptr;
    }
    MHD_add_response_header(mhdResponse, MHD_HTTP_HEADER_SERVER, serverName.c_str());
    MHD_add_response_header(mhdResponse, MHD_HTTP_HEADER_CONTENT_TYPE, response.ContentType().c_str());
    for (const auto& [name, value] : response.Headers()) {
        MHD_add_response_header(mhdResponse, name.c_str(), value.c_str());
    }
    return mhdResponse;
}

}  // namespace web
