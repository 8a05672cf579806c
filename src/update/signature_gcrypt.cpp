#include <gcrypt.h>

#include <memory>
#include <optional>

#include "text/base64.hpp"
#include "update/signature.hpp"

// The library's own Ed25519 verification takes the message inside an S-expression,
// whose atoms hold at most 64 KiB, far less than an executable. The check is therefore
// made here on the library's curve arithmetic and streaming SHA-512: the signature
// (R, S) over M by key A holds when S < L and [S]B - [k]A encodes to R, with
// k = SHA-512(R || A || M) mod L.

namespace tallyforge {
namespace {

struct MpiFree {
  void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
struct PointFree {
  void operator()(gcry_mpi_point_t point) const { gcry_mpi_point_release(point); }
};
struct ContextFree {
  void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiFree>;
using Point = std::unique_ptr<gcry_mpi_point, PointFree>;
using Context = std::unique_ptr<gcry_context, ContextFree>;

constexpr std::size_t kEncodedSize = 32;

// Only public values pass through here, so the library needs no locked secure memory.
bool library_ready() {
  static const bool ready = [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

Point new_point() { return Point(gcry_mpi_point_new(0)); }

// Ed25519 writes numbers least significant byte first; the library reads them the other
// way round.
Mpi little_endian_number(std::string_view bytes) {
  const std::string big_endian(bytes.rbegin(), bytes.rend());
  gcry_mpi_t number = nullptr;
  if (gcry_mpi_scan(&number, GCRYMPI_FMT_USG, big_endian.data(), big_endian.size(), nullptr) != 0) {
    return nullptr;
  }
  return Mpi(number);
}

// y, least significant byte first, with the lowest bit of x in the top bit.
std::optional<std::string> encode(gcry_mpi_point_t point, gcry_ctx_t curve) {
  const Mpi x(gcry_mpi_new(0));
  const Mpi y(gcry_mpi_new(0));
  if (gcry_mpi_ec_get_affine(x.get(), y.get(), point, curve) != 0) return std::nullopt;
  unsigned char big_endian[kEncodedSize];
  std::size_t length = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, big_endian, sizeof big_endian, &length, y.get()) != 0) {
    return std::nullopt;
  }
  std::string encoded(kEncodedSize, '\0');
  for (std::size_t i = 0; i < length; ++i)
    encoded[i] = static_cast<char>(big_endian[length - 1 - i]);
  if (gcry_mpi_test_bit(x.get(), 0)) encoded.back() = static_cast<char>(encoded.back() | 0x80);
  return encoded;
}

// Whether the point satisfies the curve's equation a*x^2 + y^2 = 1 + d*x^2*y^2, checked
// in projective coordinates with plain modular arithmetic: the decoder leaves some
// encodings that name no point (y = 0, for one) as a point off the curve.
bool on_curve(gcry_mpi_point_t point, gcry_ctx_t curve) {
  const Mpi p(gcry_mpi_ec_get_mpi("p", curve, 1));
  const Mpi a(gcry_mpi_ec_get_mpi("a", curve, 1));
  const Mpi d(gcry_mpi_ec_get_mpi("b", curve, 1));  // the library's name for d
  if (!p || !a || !d) return false;
  const Mpi x(gcry_mpi_new(0));
  const Mpi y(gcry_mpi_new(0));
  const Mpi z(gcry_mpi_new(0));
  gcry_mpi_point_get(x.get(), y.get(), z.get(), point);
  const auto product = [&](gcry_mpi_t u, gcry_mpi_t v) {
    Mpi result(gcry_mpi_new(0));
    gcry_mpi_mulm(result.get(), u, v, p.get());
    return result;
  };
  const Mpi xx = product(x.get(), x.get());
  const Mpi yy = product(y.get(), y.get());
  const Mpi zz = product(z.get(), z.get());
  // a*X^2*Z^2 + Y^2*Z^2 = Z^4 + d*X^2*Y^2
  const Mpi left(gcry_mpi_new(0));
  gcry_mpi_addm(left.get(), product(product(a.get(), xx.get()).get(), zz.get()).get(),
                product(yy.get(), zz.get()).get(), p.get());
  const Mpi right(gcry_mpi_new(0));
  gcry_mpi_addm(right.get(), product(zz.get(), zz.get()).get(),
                product(product(d.get(), xx.get()).get(), yy.get()).get(), p.get());
  return gcry_mpi_cmp_ui(z.get(), 0) != 0 && gcry_mpi_cmp(left.get(), right.get()) == 0;
}

// k, from the hash of R, the key and the message.
Mpi challenge(std::string_view r, std::string_view key, std::string_view data, gcry_mpi_t order) {
  const auto part = [](std::string_view bytes) {
    return gcry_buffer_t{bytes.size(), 0, bytes.size(), const_cast<char*>(bytes.data())};
  };
  const gcry_buffer_t parts[] = {part(r), part(key), part(data)};
  unsigned char digest[64];
  if (gcry_md_hash_buffers(GCRY_MD_SHA512, 0, digest, parts, 3) != 0) return nullptr;
  Mpi k = little_endian_number({reinterpret_cast<const char*>(digest), sizeof digest});
  if (k) gcry_mpi_mod(k.get(), k.get(), order);
  return k;
}

bool ed25519_verifies(std::string_view data, std::string_view signature, std::string_view key) {
  gcry_ctx_t raw_curve = nullptr;
  if (gcry_mpi_ec_new(&raw_curve, nullptr, "Ed25519") != 0) return false;
  const Context curve(raw_curve);
  const Mpi order(gcry_mpi_ec_get_mpi("n", curve.get(), 1));
  const Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
  const std::string_view r = signature.substr(0, kEncodedSize);
  const Mpi s = little_endian_number(signature.substr(kEncodedSize));
  // An S of L or more would give one message many valid signatures.
  if (!order || !base || !s || gcry_mpi_cmp(s.get(), order.get()) >= 0) return false;

  const Mpi encoded_key(gcry_mpi_set_opaque_copy(nullptr, key.data(), kEncodedSize * 8));
  const Point a = new_point();
  if (!encoded_key || gcry_mpi_ec_decode_point(a.get(), encoded_key.get(), curve.get()) != 0 ||
      !on_curve(a.get(), curve.get())) {
    return false;
  }
  const Mpi k = challenge(r, key, data, order.get());
  if (!k) return false;
  const Point sb = new_point();
  const Point ka = new_point();
  const Point expected_r = new_point();
  gcry_mpi_ec_mul(sb.get(), s.get(), base.get(), curve.get());
  gcry_mpi_ec_mul(ka.get(), k.get(), a.get(), curve.get());
  gcry_mpi_ec_sub(expected_r.get(), sb.get(), ka.get(), curve.get());
  return encode(expected_r.get(), curve.get()) == r;
}

}  // namespace

bool signature_verifies(std::string_view data, std::string_view signature_text,
                        std::string_view public_key_text) {
  const auto signature = decode_base64(signature_text);
  const auto key = decode_base64(public_key_text);
  if (!signature || !key || signature->size() != 2 * kEncodedSize || key->size() != kEncodedSize) {
    return false;
  }
  return library_ready() && ed25519_verifies(data, *signature, *key);
}

}  // namespace tallyforge
