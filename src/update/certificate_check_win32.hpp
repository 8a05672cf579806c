#pragma once

#include <windows.h>
// wincrypt.h needs the types of windows.h.
#include <wincrypt.h>

#include <memory>
#include <string>

namespace tallyforge {

struct CertStoreClose {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
struct ChainEngineFree {
  void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};

// A chain engine whose only roots are the authorities of a PEM file.
struct ExclusiveTrust {
  std::unique_ptr<void, CertStoreClose> roots;
  std::unique_ptr<void, ChainEngineFree> engine;
};

// Nothing when the file cannot be read or holds no certificate.
std::unique_ptr<ExclusiveTrust> trust_only(const std::string& pem_file);

// Whether the server's certificate, with the certificates it sent along, chains to a
// root that the engine trusts (nullptr: the system's), holds now, may serve TLS and
// names host.
bool certificate_valid_for(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate,
                           const std::wstring& host);

}  // namespace tallyforge
