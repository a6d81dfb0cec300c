// uchardet and enca, the detectors users reach for, run on the same files as ours: each
// file's answer as the peer names it, and whether that answer is right for a label.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvela::testing {

struct Peer {
  const char* name;
  const char* command;  // given the file names as arguments; prints "NAME: ANSWER" a line
};
inline const Peer kPeers[] = {{"uchardet", "uchardet"}, {"enca", "enca -L zh -i"}};

// Whether the peer's program is installed.
inline bool Installed(const Peer& peer) {
  const std::string program =
      std::string(peer.command).substr(0, std::string(peer.command).find(' '));
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The peer's answer for each text, in order ("" when it printed none).
inline std::vector<std::string> PeerAnswers(const Peer& peer,
                                            const std::vector<std::string>& texts) {
  char pattern[] = "/tmp/orvela-peer-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  for (std::size_t i = 0; i < texts.size(); ++i)
    std::ofstream(folder / std::to_string(i), std::ios::binary) << texts[i];
  const std::string command =
      "cd '" + folder.string() + "' && ls | xargs " + peer.command + " 2>/dev/null";
  std::map<std::size_t, std::string> answers;
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
      std::string s(line);
      const std::size_t colon = s.find(": ");
      if (colon == std::string::npos) continue;
      std::string answer = s.substr(colon + 2);
      while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
        answer.pop_back();
      answers[std::stoul(s.substr(0, colon))] = answer;
    }
    ::pclose(out);
  }
  std::filesystem::remove_all(folder);
  std::vector<std::string> inOrder(texts.size());
  for (auto& [i, answer] : answers) inOrder[i] = answer;
  return inOrder;
}

enum class Outcome { kRight, kWrong, kUndecided };

// A peer is right when the encoding it names reads the file as it is: any member of the
// label's family, but GB18030 for four-byte forms and Big5-HKSCS for HKSCS characters,
// anything ASCII-compatible for ASCII.
inline Outcome PeerOutcome(std::string answer, const std::string& label) {
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (answer.empty() || answer == "UNKNOWN" || answer == "???" || answer.starts_with("UNKNOWN"))
    return Outcome::kUndecided;
  const bool utf16 = answer.starts_with("UTF-16") || answer.starts_with("UCS-2");
  auto is = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return answer == n; });
  };
  bool right = false;
  if (label == "ascii")
    right = !utf16 && !answer.starts_with("UTF-32");
  else if (label == "utf-8")
    right = is({"UTF-8"});
  else if (label == "utf-16le")
    right = utf16 && !answer.ends_with("BE");
  else if (label == "utf-16be")
    right = utf16 && !answer.ends_with("LE");
  else if (label == "gbk")
    right = is({"GB18030", "GBK", "CP936", "GB2312"});
  else if (label == "gb18030")
    right = is({"GB18030"});
  else if (label == "big5")
    right = is({"BIG5", "BIG5-HKSCS", "CP950"});
  else if (label == "big5-hkscs")
    right = is({"BIG5-HKSCS"});
  return right ? Outcome::kRight : Outcome::kWrong;
}

}  // namespace orvela::testing
