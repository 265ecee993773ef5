#pragma once
// The base of the launcher windows: a heading, groups of links whose targets are command codes,
// and the close button "   Zakończ" (Esc closes too). A click on a link hands its code to the
// main window's dispatcher (LinkClick); the launcher stays open underneath.
#include <QDialog>
#include <QList>
#include <QString>

class QBoxLayout;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TLauncherWindow : public QDialog {
    Q_OBJECT
  public:
    TLauncherWindow(const QString& caption, const QString& heading, QWidget* parent = nullptr);

    QPushButton* Bkon = nullptr;
    // Every link label of the window, in the order they were added.
    QList<TLinkLabel*> LinkLabels() const { return labels_; }
    // The codes of all links of the window.
    QStringList LinkCodes() const;

    // A link of the window was clicked: by default its code goes to the dispatcher unchanged.
    virtual void LinkClick(const QString& code);

  protected:
    // A group: its heading and its HTML text of links; laid out in columns when the window asks.
    TLinkLabel* AddGroup(const QString& heading, const QString& html, int column = 0);
    // "<IMG> link<BR>" and "link - link<BR>" lines.
    static QString Line(int picture, const QString& code, const QString& caption,
                        const QString& note = {});

  private:
    QList<TLinkLabel*> labels_;
    QList<QBoxLayout*> columns_;
    QBoxLayout* row_ = nullptr;
};

}  // namespace trovela
