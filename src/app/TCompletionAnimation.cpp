// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TCompletionAnimation.h"

#include <QCoreApplication>
#include <QThread>

namespace kavio::app {

TCompletionAnimation::TCompletionAnimation(QLabel* AAnimator, QWidget* AGroupBox1, QWidget* AButtonDoIt,
                                           QObject* AOwner)
    : QObject(AOwner), JvGIFAnimator1(AAnimator), FGroupBox1(AGroupBox1), FButtonDoIt(AButtonDoIt) {
  // CacheAll keeps the decoded frames, so each loop does not decode the file again.
  Movie = new QMovie(QStringLiteral(":/kavio/ComplAnim.gif"), QByteArray(), this);
  Movie->setCacheMode(QMovie::CacheAll);
  // Each frame is scaled smoothly to the label's size (a label scaling a movie itself draws
  // jagged edges).
  QObject::connect(Movie, &QMovie::frameChanged, this, [this] { ShowFrame(); });
  JvGIFAnimator1->setAlignment(Qt::AlignCenter);
  JvGIFAnimator1->hide();
  TimerAnimation = new QTimer(AOwner);
  TimerAnimation->setObjectName(QStringLiteral("TimerAnimation"));
  TimerAnimation->setInterval(ShowMs);
  QObject::connect(TimerAnimation, &QTimer::timeout, this, [this] { TimerAnimationTimer(); });
}

int TCompletionAnimation::StepSize(int AH, int AK) {
  // In whole numbers, so that an exact half is recognised as one.
  const long long n = static_cast<long long>(AH) * AK;
  long long q = n / Steps;
  const long long twiceRest = 2 * (n % Steps);
  // Rounds half to even: with AH 25 and AK 1, n is 25, q 0 and twiceRest 50 equals Steps, and q is
  // even, so the side is 0; with AK 3, n is 75, q 1, twiceRest 50, and q is odd, so the side is 2.
  if (twiceRest > Steps || (twiceRest == Steps && q % 2 != 0)) ++q;
  return static_cast<int>(q);
}

void TCompletionAnimation::ShowFrame() {
  const QSize side = JvGIFAnimator1->size();
  // A zero-size label, as at the first and last step, gets its pixmap cleared and is not given a
  // scaled frame.
  if (side.isEmpty()) {
    JvGIFAnimator1->clear();
    return;
  }
  // Scales to device pixels and tags the pixmap with the ratio, so it stays sharp on high-density
  // screens.
  const qreal ratio = JvGIFAnimator1->devicePixelRatioF();
  QPixmap frame = Movie->currentPixmap().scaled(side * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  frame.setDevicePixelRatio(ratio);
  JvGIFAnimator1->setPixmap(frame);
}

void TCompletionAnimation::SetSide(int ASide) {
  JvGIFAnimator1->resize(ASide, ASide);
  ShowFrame();
  if (OnStep) OnStep(ASide);
  JvGIFAnimator1->repaint();
  // Lets the new size paint before the pause; the whole growth or shrink runs inside the caller
  // and blocks it for about Steps times StepMs.
  QCoreApplication::processEvents();
  QThread::msleep(StepMs);
}

void TCompletionAnimation::Start() {
  FHeight = FGroupBox1->height();
  // At full height the square's right edge lies 10 pixels left of the button, one pixel below the
  // group's top.
  JvGIFAnimator1->move(FButtonDoIt->x() - FHeight - 10, 1);
  JvGIFAnimator1->resize(0, 0);
  JvGIFAnimator1->show();
  JvGIFAnimator1->raise();
  Movie->start();
  for (int k = 1; k <= Steps; ++k) SetSide(StepSize(FHeight, k));
  JvGIFAnimator1->resize(FHeight, FHeight);
  ShowFrame();
  TimerAnimation->start();
}

void TCompletionAnimation::TimerAnimationTimer() {
  TimerAnimation->stop();
  // Counts down to k 0, so the last step gives side 0 and the label is empty before it is hidden.
  for (int k = Steps; k >= 0; --k) SetSide(StepSize(FHeight, k));
  Movie->stop();
  JvGIFAnimator1->hide();
}

}  // namespace kavio::app
