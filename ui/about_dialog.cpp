/*
 * Lays out a fixed-size box of labels, framed notices and two self-drawn text links, and connects
 * the links to pages bundled with the program. A left press on a link emits a signal, on which the
 * dialog looks the page up in the program folder and hands the result to the opener. The widgets
 * belong to the dialog, but the opener is held by reference and has to outlive it.
 */
#include "ui/about_dialog.h"

#include "ui/bundled_files.h"
#include "ui/icons.h"
#include "ui/url_opener.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// After the version line.
const char* const kMakerNotice = "Written by the Twinfold Aide developers.\n"
                                 "A helper for the browser game Twinfold Solitaire.";
// Broken by hand: a label that wraps by itself makes the dialog's fixed size guess its height wrong.
const char* const kCopyNotice = "This program is protected by copyright. Copying it or passing it on,\n"
                                "whole or in part, without the authors' permission is not allowed.";
const char* const kNamesNotice = "Twinfold Solitaire and Zorvik are names of their owners, used here only\n"
                                 "to say which game this program helps with. Twinfold Aide is not made,\n"
                                 "endorsed or supported by them.";
const char* const kWebsiteText = "Practice table";
const char* const kContactText = "Questions and wishes";

// The notices' font: small, as on a printed label.
constexpr int kNoticePixelSize = 11;

// The label belongs to `parent`; the caller only names it and places it in a layout.
QLabel* Notice(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(3);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QFont small = label->font();
    // A size in pixels, unlike one in points, does not change with the display's dpi.
    small.setPixelSize(kNoticePixelSize);
    label->setFont(small);
    return label;
}

} // namespace

LinkArea::LinkArea(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setCursor(Qt::PointingHandCursor);
    // sizeHint measures m_text, which the initialiser list has already set. The minimum is taken
    // once, with the font in force now.
    setMinimumSize(sizeHint());
    setToolTip(text);
}

QSize LinkArea::sizeHint() const {
    // The text is drawn centred, so the extra 8 by 4 pixels leave 4 on each side and 2 above and
    // below: a text of 80 by 14 asks for 88 by 18.
    return fontMetrics().size(Qt::TextSingleLine, m_text) + QSize(8, 4);
}

void LinkArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// The signal goes out on the press, without waiting for the release. The base class still gets the
// event afterwards, so a connected slot must not delete the link directly.
void LinkArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mousePressEvent(event);
}

const char* const AboutDialog::kProductLine = "Twinfold Aide 2.3 - Zorvik version";

// The folder is copied, so the caller's string may go away once the dialog is built.
AboutDialog::AboutDialog(UrlOpener& opener, const std::string& programFolder, QWidget* parent)
    : QDialog(parent), m_opener(opener), m_programFolder(programFolder) {
    setWindowTitle("About Twinfold Aide");
    setObjectName("aboutDialog");

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QString::fromUtf8(icon::kProgram)));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* product = new QLabel(QString::fromUtf8(kProductLine), this);
    auto* maker = new QLabel(QString("Version %1. ").arg(QString::fromUtf8(TWINFOLD_VERSION)) +
                                 QString::fromUtf8(kMakerNotice),
                             this);
    maker->setObjectName("makerNotice");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    // Makes Enter press Ok, which closes the box through accept.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* website = new LinkArea(QString::fromUtf8(kWebsiteText), this);
    website->setObjectName("websiteLink");
    auto* contact = new LinkArea(QString::fromUtf8(kContactText), this);
    contact->setObjectName("contactLink");
    auto* websiteCaption = new QLabel("Website", this);
    websiteCaption->setObjectName("websiteCaption");
    websiteCaption->setAlignment(Qt::AlignCenter);
    auto* contactCaption = new QLabel("Contact", this);
    contactCaption->setObjectName("contactCaption");
    contactCaption->setAlignment(Qt::AlignCenter);

    auto* first = Notice(kCopyNotice, this);
    first->setObjectName("copyNotice");
    auto* second = Notice(kNamesNotice, this);
    second->setObjectName("namesNotice");

    auto* head = new QGridLayout;
    // The picture and the buttons each span both rows, with the product line and the maker's
    // notice stacked between them.
    head->addWidget(picture, 0, 0, 2, 1);
    head->addWidget(product, 0, 1);
    head->addWidget(maker, 1, 1);
    head->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    // Only the text column takes spare width, which keeps the picture and the button at the outer
    // edges.
    head->setColumnStretch(1, 1);

    auto* links = new QGridLayout;
    links->addWidget(contactCaption, 0, 0);
    links->addWidget(websiteCaption, 0, 1);
    links->addWidget(contact, 1, 0);
    links->addWidget(website, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(links);
    layout->addWidget(first);
    layout->addWidget(second);
    // Holds the dialog at the layout's size hint, so the user cannot resize it and a longer text
    // makes the whole box larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &AboutDialog::accept);
    connect(website, &LinkArea::clicked, this, &AboutDialog::OnWebsite);
    connect(contact, &LinkArea::clicked, this, &AboutDialog::OnContact);
}

// The page is looked up at each click, not when the dialog is built.
void AboutDialog::OnWebsite() {
    m_opener.OpenOwnPage(FindBundledFile(kPracticeTablePage, m_programFolder));
}

// Works like OnWebsite, but also passes a section, so the guide is opened at its feedback part.
void AboutDialog::OnContact() {
    m_opener.OpenOwnPage(FindBundledFile(kUserGuidePage, m_programFolder), kFeedbackSection);
}
