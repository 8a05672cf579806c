/*
 * Builds a chain engine that trusts just the certificates of one PEM file, and judges a server
 * certificate against such an engine or the system's. The file's text is cut into PEM blocks, each
 * is decoded into an in-memory store, and that store becomes the engine's exclusive root. The
 * judgement builds a chain for the certificate, then puts it through the TLS server policy with
 * the host name.
 */
#include "update/certificate_check_win32.hpp"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace tallyforge {
namespace {

// Going through u8string makes the path read the name as UTF-8, not in the system's code page. A
// file that does not open yields an empty string, which trust_only then treats as holding no
// certificate.
std::string read_file(const std::string& utf8_name) {
  const std::u8string name(utf8_name.begin(), utf8_name.end());
  std::ifstream in(std::filesystem::path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds each PEM certificate of the text to the store; returns how many went in.
int add_certificates(HCERTSTORE store, std::string_view pem) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  for (std::size_t begin = pem.find(kBegin); begin != std::string_view::npos;) {
    const std::size_t end = pem.find(kEnd, begin);
    if (end == std::string_view::npos) break;
    const std::string_view block = pem.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    // With no buffer the call only reports the decoded size; the second call fills the buffer and
    // sets size to the bytes written.
    if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      std::vector<BYTE> der(size);
      if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                               CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
          CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                           CERT_STORE_ADD_ALWAYS, nullptr)) {
        ++added;
      }
    }
    // Searching on from the end line moves past this block even when it failed to decode, so one
    // bad block does not hide those after it.
    begin = pem.find(kBegin, end);
  }
  return added;
}

}  // namespace

std::unique_ptr<ExclusiveTrust> trust_only(const std::string& pem_file) {
  auto trust = std::make_unique<ExclusiveTrust>();
  trust->roots.reset(
      CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  if (!trust->roots || add_certificates(trust->roots.get(), read_file(pem_file)) == 0) {
    return nullptr;
  }
  CERT_CHAIN_ENGINE_CONFIG config{};
  // The size of the layout that brought hExclusiveRoot: every later system takes it too,
  // and it has all that is set here.
  config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
  config.hExclusiveRoot = trust->roots.get();
  HCERTCHAINENGINE engine = nullptr;
  if (!CertCreateCertificateChainEngine(&config, &engine)) return nullptr;
  trust->engine.reset(engine);
  return trust;
}

bool certificate_valid_for(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate,
                           const std::wstring& host) {
  char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {server_auth};
  CERT_CHAIN_PARA chain_para{};
  chain_para.cbSize = sizeof chain_para;
  chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
  chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // The certificate's own store supplies the intermediates that came with it, and the null time
  // means now.
  if (!CertGetCertificateChain(engine, certificate, nullptr, certificate->hCertStore, &chain_para,
                               0, nullptr, &chain)) {
    return false;
  }
  const std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> owned(
      chain, &CertFreeCertificateChain);

  std::wstring server_name = host;
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.pwszServerName = server_name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  // The verdict lands in status.dwError; the policy call's own result only says whether the check
  // could be made.
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The policy alone is not enough: some implementations pass a chain that stops short
  // of any root, so the chain must also be free of every error.
  return chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR &&
         CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
         status.dwError == 0;
}

}  // namespace tallyforge
