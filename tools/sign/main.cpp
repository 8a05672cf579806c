// tallyforge-sign: makes the signing key of a shop's releases and signs release files.
//
//   tallyforge-sign keygen KEY.pem        new private key (kept by the publisher only)
//   tallyforge-sign sign KEY.pem FILE     writes FILE.sig beside FILE
//
// Both print the public key, the value of the update_public_key setting.

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/folders.hpp"
#include "release_signing.hpp"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tallyforge;
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3) {
      const std::string key = signing::generate_private_key();
      platform::write_private_file(argv[2], key);
      std::cout << signing::public_key_base64(key) << std::endl;
      return 0;
    }
    if (command == "sign" && argc == 4) {
      const std::string key = read_file(argv[2]);
      const std::string signature = signing::sign_base64(key, read_file(argv[3]));
      std::ofstream(std::string(argv[3]) + ".sig", std::ios::binary) << signature << "\n";
      std::cout << signing::public_key_base64(key) << std::endl;
      return 0;
    }
    std::cerr << "usage: tallyforge-sign keygen KEY.pem | tallyforge-sign sign KEY.pem FILE"
              << std::endl;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    return 1;
  }
}
