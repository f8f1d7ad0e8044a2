/*
 * Plays one tone at a time. beep builds a 16-bit mono sine at 22050 Hz into a QBuffer and starts a
 * QAudioSink on the default output. It falls back to QApplication::beep when there is no device,
 * the format is refused, or the sink reports an error on start. The sink and buffer live for one
 * tone only. finish releases them when the sink goes idle or stops, after a start error, and in
 * the destructor. While a sink exists, further beeps are dropped.
 */
#include "tone_beeper.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zelt {
namespace {

constexpr int kSampleRate = 22050;

QByteArray sineTone(int frequencyHz, int durationMs) {
  // Example: 100 ms gives 2205 samples, which is 4410 bytes at 2 bytes each.
  const int samples = kSampleRate * durationMs / 1000;
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
  // Normally 110 samples. A 100-sample tone instead gets fades of 50, so the fade in and fade out
  // never overlap.
  const int fade = std::min(samples / 2, kSampleRate / 200);  // 5 ms each way, no clicks
  for (int i = 0; i < samples; ++i) {
    double amplitude = 0.3;
    if (i < fade) amplitude *= static_cast<double>(i) / fade;
    if (samples - i < fade) amplitude *= static_cast<double>(samples - i) / fade;
    // Peaks at 0.3 of full scale before the fades are applied.
    const double v = amplitude * std::sin(2 * std::numbers::pi * frequencyHz * i / kSampleRate);
    out[i] = static_cast<std::int16_t>(v * 32767);
  }
  return pcm;
}

}  // namespace

ToneBeeper::ToneBeeper(QObject* parent) : QObject(parent) {}

ToneBeeper::~ToneBeeper() {
  finish();
}

void ToneBeeper::beep(int frequencyHz, int durationMs) {
  if (m_sink != nullptr) return;  // one tone at a time; a beep during a beep adds nothing
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  QAudioFormat format;
  format.setSampleRate(kSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (device.isNull() || !device.isFormatSupported(format)) {
    QApplication::beep();
    return;
  }
  m_buffer = new QBuffer(this);
  m_buffer->setData(sineTone(frequencyHz, durationMs));
  m_buffer->open(QIODevice::ReadOnly);
  m_sink = new QAudioSink(device, format, this);
  connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
    if (state == QAudio::IdleState || state == QAudio::StoppedState) finish();
  });
  m_sink->start(m_buffer);
  // Re-checked because finish may already have run if start went straight to Idle or Stopped.
  if (m_sink != nullptr && m_sink->error() != QAudio::NoError) {
    finish();
    QApplication::beep();
  }
}

void ToneBeeper::finish() {
  if (m_sink != nullptr) {
    QAudioSink* sink = m_sink;
    // Cleared first so a nested call to finish finds nothing to release.
    m_sink = nullptr;
    // Disconnected before stop, so stop's StoppedState does not call finish again.
    sink->disconnect(this);
    sink->stop();
    // deleteLater, because finish can be running inside the sink's own stateChanged signal.
    sink->deleteLater();
  }
  if (m_buffer != nullptr) {
    m_buffer->deleteLater();
    m_buffer = nullptr;
  }
}

}  // namespace zelt
