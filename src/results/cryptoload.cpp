// libcrypto loaded at the first digest of the change log rather than at the start of every
// program: loading it and resolving its symbols costs each run of kanrenzu-tool about half a
// millisecond, and only a correction of a results file makes a digest (auditlog.cpp).
//
// The linker routes the program's calls of the EVP functions below here (--wrap, see this
// folder's CMakeLists.txt), and links libcrypto only "as needed": while every call goes through
// these, no program names the library and it is opened here on first use. A call of any other
// libcrypto function makes the linker name the library again, and these then only pass on.

#include "fieldfile/openedlater.h"

#include <openssl/evp.h>

namespace {

struct Crypto {
    decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
    decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
    decltype(&EVP_MD_CTX_copy_ex) ctxCopy = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    bool loaded = false;
};

// Opened once, by whichever thread digests first; never closed. Without the library every
// call fails as it would for want of memory, and the digester tells which library is missing.
const Crypto& crypto()
{
    static const Crypto c = [] {
        Crypto c;
        const kz::OpenedLater library(KZ_LIBCRYPTO_SONAME);
        c.loaded = library.find("EVP_MD_CTX_new", c.ctxNew) && library.find("EVP_MD_CTX_free", c.ctxFree)
                   && library.find("EVP_MD_CTX_copy_ex", c.ctxCopy) && library.find("EVP_sha256", c.sha256)
                   && library.find("EVP_DigestInit_ex", c.init) && library.find("EVP_DigestUpdate", c.update)
                   && library.find("EVP_DigestFinal_ex", c.final);
        return c;
    }();
    return c;
}

} // namespace

namespace kz {

// The file name of libcrypto when it could not be opened (or lacks a function the log uses),
// else null: the digester then says so rather than failing as an allocation would.
const char* missingDigestLibrary()
{
    return crypto().loaded ? nullptr : KZ_LIBCRYPTO_SONAME;
}

} // namespace kz

extern "C" {

EVP_MD_CTX* __wrap_EVP_MD_CTX_new()
{
    return crypto().loaded ? crypto().ctxNew() : nullptr;
}

void __wrap_EVP_MD_CTX_free(EVP_MD_CTX* ctx)
{
    if (ctx && crypto().loaded)
        crypto().ctxFree(ctx);
}

int __wrap_EVP_MD_CTX_copy_ex(EVP_MD_CTX* out, const EVP_MD_CTX* in)
{
    return crypto().loaded ? crypto().ctxCopy(out, in) : 0;
}

const EVP_MD* __wrap_EVP_sha256()
{
    return crypto().loaded ? crypto().sha256() : nullptr;
}

int __wrap_EVP_DigestInit_ex(EVP_MD_CTX* ctx, const EVP_MD* type, ENGINE* impl)
{
    return crypto().loaded ? crypto().init(ctx, type, impl) : 0;
}

int __wrap_EVP_DigestUpdate(EVP_MD_CTX* ctx, const void* data, size_t count)
{
    return crypto().loaded ? crypto().update(ctx, data, count) : 0;
}

int __wrap_EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* md, unsigned int* size)
{
    return crypto().loaded ? crypto().final(ctx, md, size) : 0;
}

} // extern "C"
