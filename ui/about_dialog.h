#pragma once

#include <QDialog>
#include <QWidget>
#include <string>

class UrlOpener;

// A link drawn as blue text centred in its area, with the hand pointer over it; a left click inside
// the area says so. Only the area reacts, not the caption above it.
class LinkArea : public QWidget {
    Q_OBJECT
public:
    LinkArea(const QString& text, QWidget* parent);
    const QString& Text() const { return m_text; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
};

// The About box: the product line, a short notice naming the maker, two links (the practice table and
// the user guide's feedback section) and two notices in a small font. Links open through `opener`.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(UrlOpener& opener, const std::string& programFolder, QWidget* parent = nullptr);

    static const char* const kProductLine;

private:
    void OnWebsite();
    void OnContact();

    UrlOpener& m_opener;
    std::string m_programFolder;
};
