VERSION 4.00
Begin VB.Form frmNest 
   Caption         =   "Nesting"
   ClientHeight    =   2400
   ClientLeft      =   1200
   ClientTop       =   1500
   ClientWidth     =   4200
   Height          =   2805
   Left            =   1140
   Top             =   1155
   Width           =   4320
   Begin VB.Frame fraOuter 
      Caption         =   "Outer"
      Height          =   1695
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   2535
      Begin VB.Frame fraInner 
         Caption         =   "Inner"
         Height          =   975
         Left            =   120
         TabIndex        =   1
         Top             =   360
         Width           =   2175
         Begin VB.OptionButton optChoice 
            Caption         =   "One"
            Height          =   255
            Index           =   0
            Left            =   120
            TabIndex        =   2
            Top             =   240
            Width           =   975
         End
         Begin VB.OptionButton optChoice 
            Caption         =   "Two"
            Height          =   255
            Index           =   1
            Left            =   1080
            TabIndex        =   3
            Top             =   240
            Width           =   975
         End
      End
   End
   Begin VB.Label lblNote 
      Caption         =   "Café note"
      BeginProperty Font 
         name            =   "Arial"
         charset         =   0
         weight          =   700
         size            =   12
         underline       =   0   'False
         italic          =   0   'False
         strikethrough   =   0   'False
      EndProperty
      Height          =   375
      Left            =   2760
      TabIndex        =   4
      Top             =   240
      Width           =   1335
   End
   Begin VB.CommandButton cmdGo 
      Caption         =   "&Go"
      Height          =   375
      Left            =   2760
      TabIndex        =   5
      Top             =   1440
      Width           =   1215
   End
End
Attribute VB_Name = "frmNest"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdGo_Click()
    lblNote.Caption = "Go"  ' a comment
End Sub

Private Sub Form_Load()
    optChoice(0).Value = True
End Sub

Public Function Twice(ByVal n As Long) As Long
    Twice = n * 2
End Function
