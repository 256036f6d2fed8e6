/*
 * Plays one WAVE image at a time from a copy held in memory. Play reads the image, stops the sound
 * before it and gives an audio sink a buffer over the copied samples. The sink's state changes end
 * the sound and wake a synchronous Play, which waits in a local event loop. Stop ends both the
 * sound and the wait.
 */
#include "platform/qt/sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include "platform/wave_image.h"

namespace orvex {

QtSoundPlayer::QtSoundPlayer(DeviceSource device, QObject* parent)
    : QObject(parent), device_(std::move(device)) {
  if (!device_) device_ = [] { return QMediaDevices::defaultAudioOutput(); };
}

QtSoundPlayer::~QtSoundPlayer() { Stop(); }

void QtSoundPlayer::Stop() {
  // Lets a synchronous Play further up the call stack return.
  if (waiting_) waiting_->quit();
  if (sink_) {
    // Disconnected first, so that stopping does not call the state handler.
    sink_->disconnect(this);
    sink_->stop();
  }
  // In this order because the sink reads the buffer and the buffer points at samples_.
  sink_.reset();
  buffer_.reset();
  samples_.clear();
}

void QtSoundPlayer::Play(const std::string& image, bool synchronous) {
  const auto wave = ParseWaveImage(image);
  if (!wave) return;  // not a sound we can play: skipped without a word
  // Only after the image has been parsed, so an unplayable one leaves the current sound alone.
  Stop();
  const QAudioDevice device = device_();
  if (device.isNull()) return;

  QAudioFormat format;
  format.setSampleRate(wave->sampleRate);
  format.setChannelCount(wave->channels);
  format.setSampleFormat(wave->bitsPerSample == 8    ? QAudioFormat::UInt8
                         : wave->bitsPerSample == 16 ? QAudioFormat::Int16
                                                     : QAudioFormat::Int32);
  if (!device.isFormatSupported(format)) return;

  samples_ = QByteArray(wave->samples.data(), static_cast<qsizetype>(wave->samples.size()));
  buffer_ = std::make_unique<QBuffer>(&samples_);
  buffer_->open(QIODevice::ReadOnly);
  sink_ = std::make_unique<QAudioSink>(device, format);
  QAudioSink* sink = sink_.get();
  // Finished (idle at the end of the buffer) or failed: the output is given back.
  connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
    if (state == QAudio::IdleState || state == QAudio::StoppedState) {
      if (waiting_) waiting_->quit();
      if (sink_.get() == sink && state == QAudio::IdleState) sink->stop();
    }
  });
  sink->start(buffer_.get());
  ++started_;
  if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
    Stop();
    return;
  }
  if (!synchronous) return;

  QEventLoop loop;
  waiting_ = &loop;
  // One second beyond the sound's length, so the wait ends even if no state change comes.
  QTimer::singleShot(static_cast<int>(wave->DurationMs()) + 1000, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  waiting_ = nullptr;
  // A sound started meanwhile (from a timer) has replaced this one: it plays on.
  if (sink_.get() == sink) Stop();
}

}  // namespace orvex
