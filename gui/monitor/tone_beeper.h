#pragma once

#include <QObject>

class QAudioSink;
class QBuffer;

namespace zelt {

// A beep of a given pitch and length: a generated sine tone on the default audio output where
// there is one, the system's plain beep otherwise. It never reports an error: a sound that cannot
// be played is simply not heard.
class ToneBeeper : public QObject {
  Q_OBJECT
 public:
  explicit ToneBeeper(QObject* parent = nullptr);
  ~ToneBeeper() override;
  void beep(int frequencyHz, int durationMs);

 private:
  void finish();

  QAudioSink* m_sink = nullptr;
  QBuffer* m_buffer = nullptr;
};

}  // namespace zelt
