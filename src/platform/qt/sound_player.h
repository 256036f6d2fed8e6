// The program's sounds: RIFF/WAVE images played from memory on the default
// audio output (Qt Multimedia's QAudioSink).
#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAudioSink;
class QBuffer;
class QEventLoop;

namespace orvex {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays a WAVE image. Asynchronously: the sound playing stops and this one
  // starts; the call returns at once. Synchronously: the call returns when the
  // sound has played. An image that is not PCM or is damaged plays nothing.
  virtual void Play(const std::string& image, bool synchronous) = 0;
  // Stops the sound playing, if any.
  virtual void Stop() = 0;
};

class QtSoundPlayer : public QObject, public SoundPlayer {
  Q_OBJECT

 public:
  // The output device each play asks for; by default the system's default
  // output. A null device (no output, or none wanted) plays nothing and a
  // synchronous play returns at once.
  using DeviceSource = std::function<QAudioDevice()>;
  explicit QtSoundPlayer(DeviceSource device = {}, QObject* parent = nullptr);
  ~QtSoundPlayer() override;

  // A synchronous play waits in a local event loop that serves timers and
  // repaints but no user input, at most the sound's length + 1 s.
  void Play(const std::string& image, bool synchronous) override;
  void Stop() override;

  // How many sounds were handed to an audio output so far.
  int SinksStarted() const { return started_; }

 private:
  DeviceSource device_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QBuffer> buffer_;
  QByteArray samples_;
  QEventLoop* waiting_ = nullptr;
  int started_ = 0;
};

}  // namespace orvex
