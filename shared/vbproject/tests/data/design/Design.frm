VERSION 4.00
Begin VB.Form frmDesign 
   BorderStyle     =   1  'Fixed Single
   Caption         =   "Design"
   ClientHeight    =   3990
   ClientLeft      =   1095
   ClientTop       =   1485
   ClientWidth     =   5910
   Height          =   4395
   Left            =   1035
   LinkTopic       =   "Form1"
   MaxButton       =   0   'False
   ScaleHeight     =   3990
   ScaleWidth      =   5910
   Top             =   1140
   Width           =   6030
   Begin VB.Timer tmrTick 
      Interval        =   500
      Left            =   5280
      Top             =   3360
   End
   Begin VB.PictureBox picHolder 
      BackColor       =   &H00FFFFFF&
      Height          =   1455
      Left            =   120
      ScaleHeight     =   1395
      ScaleWidth      =   2715
      TabIndex        =   0
      Top             =   120
      Width           =   2775
      Begin VB.TextBox txtName 
         Height          =   285
         Left            =   120
         MaxLength       =   40
         TabIndex        =   1
         Text            =   "Jeanne"
         Top             =   120
         Width           =   2415
      End
   End
   Begin VB.Label lblTitle 
      Alignment       =   2  'Center
      BackStyle       =   0  'Transparent
      Caption         =   "Titre"
      Height          =   255
      Left            =   3120
      TabIndex        =   2
      Top             =   120
      Width           =   2655
   End
   Begin VB.CommandButton cmdGo 
      Caption         =   "&Go"
      Default         =   -1  'True
      Height          =   375
      Index           =   0
      Left            =   3120
      TabIndex        =   3
      Top             =   600
      Width           =   1215
   End
   Begin VB.CheckBox chkAll 
      Caption         =   "Tout"
      Height          =   255
      Left            =   3120
      TabIndex        =   4
      Top             =   1080
      Value           =   1  'Checked
      Width           =   1215
   End
   Begin VB.ComboBox cboKind 
      Height          =   315
      Left            =   120
      Style           =   2  'Dropdown List
      TabIndex        =   5
      Top             =   1800
      Width           =   2775
   End
   Begin VB.ListBox lstItems 
      Height          =   840
      Left            =   120
      Sorted          =   -1  'True
      TabIndex        =   6
      Top             =   2280
      Width           =   2775
   End
   Begin VB.Shape shpBox 
      BorderStyle     =   3  'Dot
      FillStyle       =   0  'Solid
      Height          =   735
      Left            =   3120
      Shape           =   4  'Rounded Rectangle
      Top             =   1560
      Width           =   1215
   End
   Begin VB.Line linRule 
      BorderWidth     =   2
      X1              =   120
      X2              =   5760
      Y1              =   3240
      Y2              =   3240
   End
   Begin VB.Image imgLogo 
      Height          =   480
      Left            =   4560
      Stretch         =   -1  'True
      Top             =   1560
      Width           =   480
   End
End
Attribute VB_Name = "frmDesign"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdGo_Click(Index As Integer)
    lblTitle.Caption = txtName.Text
End Sub
