// Makes the program's sound bundle "wav": five short chimes synthesised here
// as 16-bit PCM mono RIFF/WAVE images, packed and enciphered into one archive
// keyed with the product subtitle.
//
//   make_wav <archive> [<folder>]
//
// The five sounds, in the slot order of the main window: start, end, and the
// three analysis sounds. With a folder the wave files are left there as
// start.wav, end.wav, analysis1.wav, analysis2.wav and analysis3.wav;
// otherwise they go to a temporary folder that is removed afterwards.
//
// The data/wav shipped with the program was made by: make_wav data/wav
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cipher/cipher_keys.h"
#include "core/cipher/encrypted_archive.h"
#include "core/files/atomic_file.h"
#include "core/packing/le_bytes.h"

namespace {

constexpr int kRate = 16000;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double at;         // start, seconds
  double frequency;  // Hz
  double level;      // relative loudness
  double decay;      // 1/seconds
};

// A bell-like tone: a few partials, a short attack and an exponential decay.
struct Timbre {
  std::vector<std::pair<double, double>> partials;  // frequency ratio, amplitude
};

std::vector<double> Render(const std::vector<Note>& notes, const Timbre& timbre, double length) {
  std::vector<double> out(static_cast<std::size_t>(length * kRate), 0.0);
  for (const auto& n : notes) {
    const auto first = static_cast<std::size_t>(n.at * kRate);
    for (std::size_t i = first; i < out.size(); ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      const double envelope = std::min(1.0, t / 0.006) * std::exp(-n.decay * t);
      double v = 0;
      for (const auto& [ratio, amplitude] : timbre.partials) {
        // Higher partials die away faster, which keeps the tail soft.
        v += amplitude * std::exp(-ratio * 0.8 * t) * std::sin(2 * kPi * n.frequency * ratio * t);
      }
      out[i] += n.level * envelope * v;
    }
  }
  // A short fade-out so that no sound ends with a click.
  const std::size_t fade = std::min<std::size_t>(out.size(), kRate / 20);
  for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  return out;
}

double Hz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Appends the low 2 or 4 bytes of v, little-endian.
void PutLe(std::string& s, std::uint32_t v, int bytes) {
  char b[4];
  orvex::le::StoreU32(b, v);
  s.append(b, static_cast<std::size_t>(bytes));
}

// 16-bit PCM mono RIFF/WAVE, peak at half of full scale.
std::string WaveImage(const std::vector<double>& samples) {
  double peak = 1e-9;
  for (double v : samples) peak = std::max(peak, std::fabs(v));
  const double gain = 0.5 * 32767.0 / peak;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string w = "RIFF";
  PutLe(w, 36 + dataBytes, 4);
  w += "WAVEfmt ";
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);  // PCM
  PutLe(w, 1, 2);  // mono
  PutLe(w, kRate, 4);
  PutLe(w, kRate * 2, 4);
  PutLe(w, 2, 2);
  PutLe(w, 16, 2);
  w += "data";
  PutLe(w, dataBytes, 4);
  for (double v : samples) {
    const long s = std::lround(v * gain);
    PutLe(w, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L))), 2);
  }
  return w;
}

std::vector<std::pair<std::string, std::string>> Sounds() {
  const Timbre chime{{{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {4.2, 0.05}}};
  const Timbre bell{{{1.0, 1.0}, {2.76, 0.3}, {5.4, 0.1}}};
  const Timbre piano{{{1.0, 1.0}, {2.0, 0.5}, {3.0, 0.2}, {4.0, 0.08}}};
  // C major: C5 = 3 semitones above A4.
  const double C5 = Hz(3), D5 = Hz(5), E5 = Hz(7), G5 = Hz(10), A5 = Hz(12), C6 = Hz(15), D6 = Hz(17),
               E6 = Hz(19), A4 = Hz(0);
  std::vector<std::pair<std::string, std::string>> out;
  // Start: a rising arpeggio.
  out.emplace_back("start.wav", WaveImage(Render({{0.00, C5, 0.8, 4.0},
                                                  {0.12, E5, 0.8, 4.0},
                                                  {0.24, G5, 0.8, 4.0},
                                                  {0.36, C6, 1.0, 2.5}},
                                                 chime, 1.4)));
  // End: falling, resolving on a soft chord.
  out.emplace_back("end.wav", WaveImage(Render({{0.00, G5, 0.8, 4.0},
                                                {0.15, E5, 0.8, 4.0},
                                                {0.30, C5, 0.7, 2.0},
                                                {0.30, E5, 0.4, 2.0},
                                                {0.30, G5, 0.4, 2.0}},
                                               chime, 1.5)));
  // Analysis: a single bell, a two-note electric-piano call, a glissando up.
  out.emplace_back("analysis1.wav", WaveImage(Render({{0.0, A4, 1.0, 3.0}}, bell, 0.9)));
  out.emplace_back("analysis2.wav",
                   WaveImage(Render({{0.0, E5, 0.9, 6.0}, {0.16, A5, 1.0, 5.0}}, piano, 0.7)));
  std::vector<Note> run;
  const double steps[] = {C5, D5, E5, G5, A5, C6, D6, E6};
  for (int i = 0; i < 8; ++i) run.push_back({0.05 * i, steps[i], 0.6 + 0.05 * i, 7.0});
  out.emplace_back("analysis3.wav", WaveImage(Render(run, chime, 0.9)));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_wav <archive> [<folder for the wave files>]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string archive = argv[1];
  fs::path folder;
  bool temporary = false;
  if (argc == 3) {
    folder = argv[2];
    fs::create_directories(folder);
  } else {
    std::string tmpl = (fs::temp_directory_path() / "make_wav-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    folder = tmpl;
    temporary = true;
  }
  std::vector<std::string> names;
  for (const auto& [name, image] : Sounds()) {
    const std::string path = (folder / name).string();
    if (!orvex::WriteFileAtomically(path, image)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    names.push_back(path);
  }
  const bool ok = orvex::WriteEncryptedArchive(orvex::CipherKey(orvex::KeyKind::ProductSubtitle), names, archive);
  if (temporary) fs::remove_all(folder);
  if (!ok) {
    std::fprintf(stderr, "cannot write the archive %s\n", archive.c_str());
    return 1;
  }
  std::printf("%s: %zu sounds\n", archive.c_str(), names.size());
  return 0;
}
